#pragma once

// AppsFlyer attribution: starts the SDK and forwards named events with one key/value pair.

#include <string>

#include "common/MonoSingleton.h"

namespace Brivok {

class AppsFlyerMgr : public MonoSingleton<AppsFlyerMgr> {
public:
    // The dev key given to Launch: a credential, never logged. Empty until Launch.
    std::string token;

    void Launch(const std::string& key);
    // Dropped silently before Launch.
    void AddEvent(const std::string& eventName, const std::string& _key, const std::string& _value);
};

}  // namespace Brivok
