/*
 * Passes each static preference call straight to the PlayerPrefsStore of the current engine and
 * keeps no state of its own, so the store's exceptions and its main-thread rule apply to callers
 * here as well.
 */
#include "engine/platform/PlayerPrefs.h"

#include "engine/core/Engine.h"
#include "engine/platform/PlayerPrefsStore.h"

namespace engine {

namespace {
// Asked for at each call and not held in a static, so that calls follow Engine::Current() when it
// comes to name another engine.
PlayerPrefsStore& Store() {
    return Engine::Current().prefs();
}
}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
void PlayerPrefs::Save() {
    Store().Save();
}

}  // namespace engine
