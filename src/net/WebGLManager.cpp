/*
 * Splits the query of a start URL into pairs, keeps them in a map for later lookup and
 * form-encodes text. OnUrlCallback passes each pair to the manager's AddKey, and GetKey reads it
 * back.
 */
#include "net/WebGLManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PlayerPrefs.h"

namespace Brivok {

void WebGLReceiver::OnUrlCallback(const std::string& url) {
    engine::Debug::Log("OnUrlCallback = " + url);
    std::string query = url;
    if (const auto mark = url.find('?'); mark != std::string::npos) {
        // For "a?x=1?y" mark is 1 and next is 5, so three characters from index 2 give "x=1".
        // Without a second "?", npos as the length takes the rest.
        const auto next = url.find('?', mark + 1);
        query = url.substr(mark + 1, next == std::string::npos ? next : next - mark - 1);
    }
    std::size_t begin = 0;
    for (;;) {
        const auto end = query.find('&', begin);
        const std::string piece = query.substr(begin, end == std::string::npos ? end : end - begin);
        // "k=v=w" gives key "k" and value "v"; "k=" gives an empty value. A piece without "=" is
        // skipped.
        if (const auto equals = piece.find('='); equals != std::string::npos) {
            const auto second = piece.find('=', equals + 1);
            WebGLManager::Instance().AddKey(
                piece.substr(0, equals),
                piece.substr(equals + 1,
                             second == std::string::npos ? second : second - equals - 1));
        }
        // Tested after the piece is handled, because the last piece has no "&" behind it.
        if (end == std::string::npos) break;
        begin = end + 1;
    }
}

void WebGLManager::Init() {
    if (!receiver) receiver = gameObject()->GetComponent<WebGLReceiver>();
}

std::optional<std::string> WebGLManager::GetKey(const std::string& key) {
    // Any lookup marks the receiver as initialised, even one that finds nothing.
    if (WebGLReceiver* own = receiver.get(); own && !own->Inited) own->Inited = true;
    if (const auto found = dict.find(key); found != dict.end()) return found->second;
    engine::Debug::Log("can not fine key = " + key);
    return std::nullopt;
}

void WebGLManager::AddKey(const std::string& key, const std::string& keyValue) {
    engine::Debug::Log("add key = " + key + "  value = " + keyValue);
    // Runs before the duplicate test, so a repeated "lang" still counts. Other values leave the
    // stored choice alone.
    if (key == "lang") {
        if (keyValue == "en") engine::PlayerPrefs::SetInt("languageid", 1);
        if (keyValue == "pt") engine::PlayerPrefs::SetInt("languageid", 2);
    }
    if (dict.contains(key)) {
        engine::Debug::Log("can not fine key = " + key);
        return;
    }
    dict.emplace(key, keyValue);
}

std::optional<std::string> WebGLManager::UrlEncode(const std::optional<std::string>& url) const {
    if (!url) return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : *url) {
        // A plain char may be signed; as an unsigned byte 0xC3 splits into 12 and 3 and gives
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') ||
            std::string_view("-_.!*()").find(c) != std::string_view::npos) {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

}  // namespace Brivok
