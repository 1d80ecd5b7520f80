#pragma once

// The preference store behind PlayerPrefs: named int, float and string values that survive a
// restart of the player.
//
// Not thread-safe: the store belongs to the main thread, like the PlayerPrefs facade over it.
//
// A key holds one type at a time; setting it with another type replaces the old value. The
// getters return the given default when the key is missing or holds another type. Changes
// stay in memory until Save(); the file is rewritten atomically (files::WriteFileAtomic), so a
// crash during a save leaves the previous complete file.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PlayerPrefsStore {
public:
    // An empty `file` keeps the preferences in memory only (Save does nothing). Otherwise the
    // file is loaded when it exists. A file that does not parse, or is not a preferences file,
    // is moved aside to "<file>.corrupt" (replacing an older one), one error line naming it
    // is logged, and the store starts empty. Throws IOException when the file exists but
    // cannot be read, or a corrupt file cannot be moved aside (it would be overwritten by
    // the next save otherwise).
    explicit PlayerPrefsStore(std::filesystem::path file = {});

    PlayerPrefsStore(const PlayerPrefsStore&) = delete;
    PlayerPrefsStore& operator=(const PlayerPrefsStore&) = delete;
    PlayerPrefsStore(PlayerPrefsStore&&) = default;
    PlayerPrefsStore& operator=(PlayerPrefsStore&&) = default;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int value);
    // Every float but NaN reads back bit for bit (infinities and -0 included); a NaN reads
    // back as a NaN.
    void SetFloat(std::string_view key, float value);
    // Any bytes; UTF-8 is not checked.
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file when something changed since the last load or save, creating its folder
    // if missing. Throws IOException on failure; the changes then stay unsaved (IsDirty()).
    void Save();
    // True when the store holds changes that the file does not have yet.
    bool IsDirty() const { return dirty_; }

    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Set(std::string_view key, Value value);
    template <class T>
    const T* Find(std::string_view key) const;

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace engine
