#pragma once

// Start parameters handed to the app through a URL: WebGLReceiver splits the URL's query into
// key/value pairs for WebGLManager, which keeps them for the scripts and turns `lang` into the
// stored language choice ("languageid": 1 English, 2 Portuguese). Main thread only.

#include <map>
#include <optional>
#include <string>

#include "common/MonoSingleton.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Brivok {

class WebGLReceiver : public engine::Component {
public:
    bool Inited = false;

    void Awake() override { Inited = true; }
    void Init() { Inited = true; }
    // Takes a full URL or a bare query string: the text between the first "?" and the next
    // (or the end) is split at "&", and every piece with "=" is added as key and value (text
    // after a second "=" is dropped). Nothing is decoded.
    void OnUrlCallback(const std::string& url);
};

class WebGLManager : public MonoSingleton<WebGLManager> {
public:
    engine::Ref<WebGLReceiver> receiver;
    std::map<std::string, std::string> dict;

    std::optional<std::string> GetKey(const std::string& key);
    // A key is set once: a later value for it is logged and dropped ("lang" still stores the
    // language each time).
    void AddKey(const std::string& key, const std::string& keyValue);
    // Form encoding of the UTF-8 bytes: letters, digits and - _ . ! * ( ) stay, a space becomes
    // "+", every other byte "%XX".
    std::optional<std::string> UrlEncode(const std::optional<std::string>& url) const;

protected:
    void Init() override;
};

}  // namespace Brivok
