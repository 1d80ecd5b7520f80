#pragma once

// Adjust attribution: starts the SDK and reports the scripts' events, translating their names
// into Adjust event tokens with the mapping file "adjust/<app token>.txt" of the read-only data
// folder ("name:token" entries separated by "\r\n" or "|").

#include <map>
#include <string>

#include "common/MonoSingleton.h"
#include "engine/core/FrameTask.h"

namespace Brivok {

class ADJustMgr : public MonoSingleton<ADJustMgr> {
public:
    std::map<std::string, std::string> eventNameToToken;
    // The app token: a credential, never logged.
    std::string token;

    // Starts the SDK (sandbox or production) and the mapping-file load.
    void Launch(const std::string& appToken, bool isSadnBox);
    void AddEvent(const std::string& eventName);
    void AddDeposit(const std::string& eventName, double amount, const std::string& currency);
    void AddEventWithParameter(const std::string& eventName, const std::string& key,
                               const std::string& value);

    // The entries of a mapping file's text, in order, up to the first one without ":" or with
    // a name seen before.
    static std::vector<std::pair<std::string, std::string>> ParseMapping(std::string text);

private:
    engine::FrameTask LoadMapping(std::string appToken);
    const std::string* TokenOf(const std::string& eventName) const;
    void ReportUnmapped(const std::string& eventName) const;
};

}  // namespace Brivok
