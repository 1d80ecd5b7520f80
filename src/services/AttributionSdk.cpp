#include "services/AttributionSdk.h"

#include <fmt/format.h>

#include "engine/core/Debug.h"

namespace Brivok {

namespace {
// The function-local static is created on first use, so callers do not depend on the
// initialisation order of other files.
std::shared_ptr<AdjustSdk>& AdjustSlot() {
    static std::shared_ptr<AdjustSdk> sdk = std::make_shared<HeadlessAdjustSdk>();
    return sdk;
}
std::shared_ptr<AppsFlyerSdk>& AppsFlyerSlot() {
    static std::shared_ptr<AppsFlyerSdk> sdk = std::make_shared<HeadlessAppsFlyerSdk>();
    return sdk;
}
}  // namespace

AdjustSdk& AdjustSdk::Current() {
    return *AdjustSlot();
}

void AdjustSdk::Install(std::shared_ptr<AdjustSdk> sdk) {
    AdjustSlot() = sdk ? std::move(sdk) : std::make_shared<HeadlessAdjustSdk>();
}

void HeadlessAdjustSdk::Report(const std::string& line) const {
    // The SDK's lines go out through its log channel, as the real one's do.
    if (!starts_.empty() && starts_.back().logCallback) starts_.back().logCallback(line);
}

void HeadlessAdjustSdk::Start(const AdjustConfig& config) {
    // Must come before Report, which takes its callback from the last element.
    starts_.push_back(config);
    Report(fmt::format("[Adjust] started: environment {}, log level {}, url strategy {}",
                       config.environment == AdjustEnvironment::Sandbox ? "sandbox" : "production",
                       config.logLevel, config.urlStrategy));
}

void HeadlessAdjustSdk::TrackEvent(const AdjustEvent& event) {
    events_.push_back(event);
    std::string line = "[Adjust] track event " + event.eventToken;
    // An amount of 4.99 in USD adds " revenue 4.99 USD"; without revenue nothing is added.
    if (event.revenue)
        line += fmt::format(" revenue {} {}", event.revenue->first, event.revenue->second);
    for (const auto& [key, value] : event.partnerParameters) {
        line += " partner " + key + "=" + value;
    }
    Report(line);
}

AppsFlyerSdk& AppsFlyerSdk::Current() {
    return *AppsFlyerSlot();
}

void AppsFlyerSdk::Install(std::shared_ptr<AppsFlyerSdk> sdk) {
    AppsFlyerSlot() = sdk ? std::move(sdk) : std::make_shared<HeadlessAppsFlyerSdk>();
}

void HeadlessAppsFlyerSdk::Init(const std::string& devKey, const std::string& appId) {
    inits_.emplace_back(devKey, appId);
    engine::Debug::Log("[AppsFlyer] init for " + appId);
}

void HeadlessAppsFlyerSdk::Start() {
    ++starts_;
    engine::Debug::Log("[AppsFlyer] started");
}

void HeadlessAppsFlyerSdk::SendEvent(const std::string& eventName,
                                     const std::map<std::string, std::string>& values) {
    events_.push_back({eventName, values});
    std::string line = "[AppsFlyer] event " + eventName;
    for (const auto& [key, value] : values)
        line += " " + key + "=" + value;
    engine::Debug::Log(line);
}

}  // namespace Brivok
