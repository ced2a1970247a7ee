#pragma once
// The settings store: ints and floats by string key that outlive a level and the process, kept in
// an SQLite database in the data directory. Ints and floats share one key space; a key holds one
// value of one kind, and reading it as the other kind gives the caller's default.
//
// The store never crashes the game and never throws. A file that is not a readable database is
// moved aside (never deleted) and a fresh one is made in its place; a database that cannot be
// opened at all is left alone and the session goes on with values held in memory. A write that
// fails after a good open is logged and its value kept in memory; the next write that goes
// through takes it to the file as well.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gb {

class Log;

// One stored value: an int or a float.
using StoreValue = std::variant<int, float>;

// "int" or "float".
const char* StoreKindName(const StoreValue& value);

struct SettingsEntry {
    std::string key;
    StoreValue value;
    friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};

class SettingsStore {
public:
    // How long an open or a write waits for another process holding the database locked.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{2000};

    // Opens (creating it and its parent directories when missing) the database `file`. Problems
    // are reported to `log`, which must outlive the store. Always returns a usable store.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file, Log& log,
                                               std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    // A store that lives in memory only, for tests and tools.
    static std::unique_ptr<SettingsStore> InMemory();

    // Called after each change written to a database file, by any store of the process. The
    // browser build copies its file system to the browser's lasting storage there, so that a
    // closed tab loses nothing; the desktop sets none (the file is on disk already).
    static void SetAfterFileWrite(std::function<void()> hook);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored value, or `defaultValue` when the key is absent or holds the other kind.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::optional<StoreValue> Get(std::string_view key) const;
    bool HasKey(std::string_view key) const;

    // Each write is its own transaction and is on disk when the call returns. A write of the
    // other kind replaces the key.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void Set(std::string_view key, const StoreValue& value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every key with its value, sorted by key (byte order).
    std::vector<SettingsEntry> List() const;

    // The open found the database file locked by another process (a game running on it) for
    // longer than the busy timeout; the store then runs in memory.
    bool FileLocked() const { return m_fileLocked; }

    // Where the store reports its problems from now on; `log` must outlive the store. A store in
    // memory has nothing to report and keeps reporting nowhere.
    void SetLog(Log& log);

    // True while every value of the store is in the database file: false for a store in memory,
    // and after a write that could only be kept in memory.
    bool Persistent() const;

    // The open SQLite database and its prepared statements; defined beside the code that runs them.
    struct Database;

private:
    // A key's value held in memory only; an empty value is a key deleted in memory only.
    using MemoryValues = std::map<std::string, std::optional<StoreValue>, std::less<>>;

    SettingsStore(std::unique_ptr<Database> database, Log* log, std::filesystem::path file);
    void KeepInMemory(std::string_view key, std::optional<StoreValue> value);
    // Before a change goes to the file, first retries what the file refused earlier: a reset, then
    // the values held in memory. False when the reset is still refused.
    bool CatchUp(std::string& error);

    // Configured on open.
    std::unique_ptr<Database> m_database;  // empty when the store runs in memory
    Log* m_log = nullptr;
    std::filesystem::path m_file;
    // Runtime.
    MemoryValues m_memory;
    bool m_fileRowsHidden = false;  // a reset failed: the file's rows read as deleted
    bool m_toldInMemory = false;
    bool m_fileLocked = false;
};

}  // namespace gb
