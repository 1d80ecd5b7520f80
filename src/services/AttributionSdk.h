#pragma once

// The calls the shell makes of the two attribution SDKs, and their headless stand-ins. A
// stand-in records every call (tests read them) and reports it in the log through the SDK's
// own log channel; credentials (the Adjust app token, the AppsFlyer dev key) never reach a log
// line. A device build puts the real SDK behind the same interface.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Brivok {

enum class AdjustEnvironment { Sandbox, Production };

struct AdjustConfig {
    std::string appToken;
    AdjustEnvironment environment = AdjustEnvironment::Production;
    std::string logLevel;  // the SDK's level name: "Info"
    std::function<void(const std::string&)> logCallback;
    std::string urlStrategy;  // "india"
};

struct AdjustEvent {
    std::string eventToken;
    std::optional<std::pair<double, std::string>> revenue;  // amount, currency
    std::vector<std::pair<std::string, std::string>> partnerParameters;
};

class AdjustSdk {
public:
    virtual ~AdjustSdk() = default;
    virtual void Start(const AdjustConfig& config) = 0;
    virtual void TrackEvent(const AdjustEvent& event) = 0;

    // The SDK the shell talks to; the headless stand-in unless another was installed.
    static AdjustSdk& Current();
    // Installs `sdk` (null: back to a fresh headless stand-in).
    static void Install(std::shared_ptr<AdjustSdk> sdk);
};

class HeadlessAdjustSdk final : public AdjustSdk {
public:
    void Start(const AdjustConfig& config) override;
    void TrackEvent(const AdjustEvent& event) override;

    const std::vector<AdjustConfig>& starts() const { return starts_; }
    const std::vector<AdjustEvent>& events() const { return events_; }

private:
    void Report(const std::string& line) const;

    std::vector<AdjustConfig> starts_;
    std::vector<AdjustEvent> events_;
};

class AppsFlyerSdk {
public:
    virtual ~AppsFlyerSdk() = default;
    virtual void Init(const std::string& devKey, const std::string& appId) = 0;
    virtual void Start() = 0;
    virtual void SendEvent(const std::string& eventName,
                           const std::map<std::string, std::string>& values) = 0;

    static AppsFlyerSdk& Current();
    static void Install(std::shared_ptr<AppsFlyerSdk> sdk);
};

class HeadlessAppsFlyerSdk final : public AppsFlyerSdk {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> values;
    };

    void Init(const std::string& devKey, const std::string& appId) override;
    void Start() override;
    void SendEvent(const std::string& eventName,
                   const std::map<std::string, std::string>& values) override;

    const std::vector<std::pair<std::string, std::string>>& inits() const { return inits_; }
    int startCount() const { return starts_; }
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<std::pair<std::string, std::string>> inits_;  // dev key, app id
    int starts_ = 0;
    std::vector<Event> events_;
};

}  // namespace Brivok
