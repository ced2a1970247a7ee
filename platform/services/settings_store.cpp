/*
 * Keeps int and float settings in one SQLite table, with an overlay in memory for what the file
 * would not take. Opening runs TryOpen, which checks the file's integrity, then its table, then
 * prepares the statements; an unreadable file is moved aside and the open tried once more. Reads
 * look in m_memory before the file, so a value or deletion held there hides the file's row.
 * Changes go through CatchUp first, which replays the overlay, and fall back to the overlay when
 * the file refuses. With no database the overlay is the whole store.
 */
#include "platform/services/settings_store.hpp"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/services/log.hpp"

namespace gb {

namespace fs = std::filesystem;

namespace {

// The v2 close defers the real close until the last statement is finalized, where the plain one
// would refuse with SQLITE_BUSY.
struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A statement kept for the life of the store is reset and unbound after every use, so the next
// use starts clean and no bound key outlives the call that bound it.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
    // Runs after the return value has been built, so text read from a row or an error message is
    // copied out before the reset invalidates it.
    ~StatementUse() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    // Not owned; the Statement in Database must outlive this guard.
    sqlite3_stmt* m_statement;
};

// The value column has no declared type, so SQLite keeps an integer or a real as it was bound.
// Column names, their order and the key mark must match the shape string in CheckOrCreateTable, or
// the store would reject its own files.
constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)";
// These two words are written into the kind column, so changing one makes existing rows of that
// kind read as absent.
constexpr const char* kKindInt = "int";
constexpr const char* kKindFloat = "float";

// Unreadable makes Open move the file away and retry, while CannotOpen leaves the file where it
// is.
enum class OpenOutcome { Ready, Unreadable, CannotOpen };

// The two kinds of trouble on open are told apart by SQLite's result code: a file that is there
// but is not a database (or a damaged one) versus one that could not be reached at all.
OpenOutcome OutcomeOf(int code) {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenOutcome::Unreadable
                                                                 : OpenOutcome::CannotOpen;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string Quoted(std::string_view key) { return "'" + std::string(key) + "'"; }

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the key's characters must stay
// alive until StatementUse clears the bindings. The length is passed along, so the view needs no
// terminator.
void BindKey(sqlite3_stmt* statement, std::string_view key) {
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The value of a row, or nothing when the row holds something this store never writes (a kind it
// does not know, a number out of range) — such a key reads as absent.
std::optional<StoreValue> ValueOfRow(sqlite3_stmt* statement, int kindColumn, int valueColumn) {
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(statement, kindColumn));
    // Taken before the value is read, because SQLite leaves the reported type undefined once a
    // column has been converted.
    const int type = sqlite3_column_type(statement, valueColumn);
    if (kind == nullptr) return std::nullopt;
    if (std::string_view(kind) == kKindInt && type == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(statement, valueColumn);
        // SQLite integers have 64 bits: a row holding 2147483648 is one past INT_MAX and reads as
        // absent instead of wrapping to a negative int.
        if (value < INT_MIN || value > INT_MAX) return std::nullopt;
        return static_cast<int>(value);
    }
    // A whole number stored as an integer under the float kind is accepted too, so 3 reads as
    // 3.0f.
    if (std::string_view(kind) == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        const double value = sqlite3_column_double(statement, valueColumn);
        // A finite double such as 1e300 has no float to hold it and reads as absent. Infinities
        // pass the test and come back as float infinities.
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return std::nullopt;
        return static_cast<float>(value);
    }
    return std::nullopt;
}

// An int is never NaN. Write uses this to refuse the value and CatchUp to leave it in memory.
bool IsNaN(const StoreValue& value) {
    const float* f = std::get_if<float>(&value);
    return f != nullptr && std::isnan(*f);
}

}  // namespace

// The result points at a constant with static lifetime, which Write relies on when it binds it
// without a copy.
const char* StoreKindName(const StoreValue& value) {
    return std::holds_alternative<int>(value) ? kKindInt : kKindFloat;
}

// The open database with the statements the store runs, prepared once.
struct SettingsStore::Database {
    // Declared first so that it is destroyed last, after the statements below have been finalized.
    Connection connection;
    Statement select;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    Statement list;

    // SQLite keeps just the latest message per connection, so this has to be called right after
    // the failing call, before another one replaces it.
    std::string Error() const { return sqlite3_errmsg(connection.get()); }
    bool Prepare(Statement& statement, const char* sql);
    bool PrepareAll();

    std::optional<StoreValue> Read(std::string_view key, std::string& error) const;
    bool Write(std::string_view key, const StoreValue& value, std::string& error);
    bool Delete(std::string_view key, std::string& error);
    bool DeleteAll(std::string& error);
    bool ReadAll(std::map<std::string, StoreValue>& entries, std::string& error) const;
};

// The persistent flag tells SQLite that the statement will be kept and reused for a long time. On
// failure SQLite sets raw to null, so the statement ends up empty.
bool SettingsStore::Database::Prepare(Statement& statement, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(connection.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement.reset(raw);
    return rc == SQLITE_OK;
}

// Needs the settings table to exist already, since SQLite resolves table names while preparing.
// The chain stops at the first failure, which leaves Error() describing that statement.
bool SettingsStore::Database::PrepareAll() {
    return Prepare(select, "SELECT kind, value FROM settings WHERE key = ?1") &&
           Prepare(upsert, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)") &&
           Prepare(remove, "DELETE FROM settings WHERE key = ?1") &&
           Prepare(removeAll, "DELETE FROM settings") &&
           Prepare(list, "SELECT key, kind, value FROM settings ORDER BY key");
}

// An absent key and a failed read both return nothing; they differ in that a failure fills error.
// Callers must therefore pass in an empty string.
std::optional<StoreValue> SettingsStore::Database::Read(std::string_view key, std::string& error) const {
    StatementUse use(select.get());
    BindKey(select.get(), key);
    const int rc = sqlite3_step(select.get());
    if (rc == SQLITE_ROW) return ValueOfRow(select.get(), 0, 1);
    if (rc != SQLITE_DONE) error = Error();
    return std::nullopt;
}

bool SettingsStore::Database::Write(std::string_view key, const StoreValue& value, std::string& error) {
    // SQLite would store a NaN as NULL; refuse it here with a message that says so.
    if (IsNaN(value)) {
        error = "a NaN cannot be stored";
        return false;
    }
    StatementUse use(upsert.get());
    BindKey(upsert.get(), key);
    sqlite3_bind_text(upsert.get(), 2, StoreKindName(value), -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert.get(), 3, *i);
    } else {
        // Widening a float to double is exact, so the narrowing in ValueOfRow gives back the same
        // float.
        sqlite3_bind_double(upsert.get(), 3, static_cast<double>(std::get<float>(value)));
    }
    if (sqlite3_step(upsert.get()) == SQLITE_DONE) return true;
    error = Error();
    return false;
}

// Deleting a key that has no row also ends in SQLITE_DONE and counts as success.
bool SettingsStore::Database::Delete(std::string_view key, std::string& error) {
    StatementUse use(remove.get());
    BindKey(remove.get(), key);
    if (sqlite3_step(remove.get()) == SQLITE_DONE) return true;
    error = Error();
    return false;
}

bool SettingsStore::Database::DeleteAll(std::string& error) {
    StatementUse use(removeAll.get());
    if (sqlite3_step(removeAll.get()) == SQLITE_DONE) return true;
    error = Error();
    return false;
}

// Rows that ValueOfRow rejects are skipped without an error. If a step fails partway, the entries
// gathered before it stay in the map and the result is false.
bool SettingsStore::Database::ReadAll(std::map<std::string, StoreValue>& entries, std::string& error) const {
    StatementUse use(list.get());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        // The key is read as bytes with an explicit size, so embedded zeros survive. SQLite
        // returns a null pointer for a zero-length blob, hence the fallback to an empty string.
        // The size is asked for after the pointer, so it describes that same form of the data.
        const auto* key = static_cast<const char*>(sqlite3_column_blob(list.get(), 0));
        const int size = sqlite3_column_bytes(list.get(), 0);
        if (auto value = ValueOfRow(list.get(), 1, 2)) entries[std::string(key ? key : "", size)] = *value;
    }
    if (rc == SQLITE_DONE) return true;
    error = Error();
    return false;
}

namespace {

// The database is set just when the outcome is Ready and comes from TryOpen; the two check
// functions report Ready with a null database because they work on a connection they do not own.
struct OpenResult {
    std::unique_ptr<SettingsStore::Database> database;
    OpenOutcome outcome = OpenOutcome::CannotOpen;
    std::string reason;
    bool locked = false;  // another connection held the file for longer than the busy timeout
};

OpenResult Failed(OpenOutcome outcome, std::string reason) { return {nullptr, outcome, std::move(reason)}; }

// The message is copied into the result here, while the connection is still open. The handle can
// be null when SQLite could not allocate one, and then the generic text for the code is used. A
// busy or locked code gives CannotOpen, so a file in use by another process is not moved aside.
OpenResult FailedOn(sqlite3* db, int rc) {
    OpenResult result = Failed(OutcomeOf(rc), db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    result.locked = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    return result;
}

// The first read of the file: a damaged database shows here, as an error or as problems listed.
// The full check, not the quick one: a key index that misses rows of the table passes the quick
// check, and then a write adds a second row for its key while reads keep finding the first.
OpenResult CheckIntegrity(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
    const Statement check(raw);
    if (rc != SQLITE_OK) return FailedOn(db, rc);
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return FailedOn(db, rc);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    // A sound database answers with the single row "ok"; otherwise the first row names a problem,
    // and that text becomes the reason.
    if (text == nullptr || std::string_view(text) != "ok") {
        return Failed(OpenOutcome::Unreadable, std::string("integrity check: ") + (text ? text : "no answer"));
    }
    return {nullptr, OpenOutcome::Ready, {}};
}

// The settings table as this store makes it, made when the file has none; a table of that name
// with other columns belongs to something else and makes the file unreadable to us.
OpenResult CheckOrCreateTable(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid", -1, &raw,
                                nullptr);
    const Statement columns(raw);
    if (rc != SQLITE_OK) return FailedOn(db, rc);
    // Joins the column names in table order, marking primary key columns: the table made by
    // kCreateTable gives "key (key), kind, value". No rows at all means that there is no such
    // table.
    std::string shape;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
        if (!shape.empty()) shape += ", ";
        shape += std::string(name ? name : "") + (sqlite3_column_int(columns.get(), 1) != 0 ? " (key)" : "");
    }
    if (rc != SQLITE_DONE) return FailedOn(db, rc);
    if (shape.empty()) {
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return FailedOn(db, rc);
    } else if (shape != "key (key), kind, value") {
        return Failed(OpenOutcome::Unreadable, "table 'settings' has the columns " + shape);
    }
    return {nullptr, OpenOutcome::Ready, {}};
}

// Each early return destroys the local database and so closes the connection, which means Open can
// rename the file afterwards without a handle of its own on it.
OpenResult TryOpen(const fs::path& file, std::chrono::milliseconds busyTimeout) {
    std::error_code ec;
    // Stops a directory or device at this path before SQLite touches it. A missing file passes,
    // and the open below creates it.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        return Failed(OpenOutcome::CannotOpen, "not a regular file");
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto database = std::make_unique<SettingsStore::Database>();
    // SQLite usually hands back a handle even when the open fails, and it must be closed too, so
    // ownership is taken before rc is checked.
    database->connection.reset(raw);
    if (rc != SQLITE_OK) return FailedOn(raw, rc);
    // Set before the first statement runs, so the checks below already wait for another process's
    // lock.
    sqlite3_busy_timeout(raw, static_cast<int>(busyTimeout.count()));
    // Every write is committed on its own and synced before the call returns.
    if (const int pragma = sqlite3_exec(raw, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        pragma != SQLITE_OK) {
        return FailedOn(raw, pragma);
    }
    // Integrity comes first, so the table is neither inspected nor created in a damaged file.
    for (auto* step : {&CheckIntegrity, &CheckOrCreateTable}) {
        if (OpenResult checked = step(raw); checked.outcome != OpenOutcome::Ready) return checked;
    }
    if (!database->PrepareAll()) return Failed(OpenOutcome::CannotOpen, database->Error());
    return {std::move(database), OpenOutcome::Ready, {}};
}

// Appends to the file name itself, where the / operator would add a new path component.
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// Renames an unreadable file to the first free "<file>.unreadable-N", together with any journal
// SQLite left beside it: a journal left behind would be played back into the fresh database.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        const fs::path aside = WithSuffix(file, ".unreadable-" + std::to_string(n));
        // Looks at the link itself, so a dangling symlink counts as a taken name. The check
        // matters because a POSIX rename silently replaces an existing file.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        // Companions take the new name plus their own suffix, such as "a.db.unreadable-1-wal" for
        // "a.db", so they still belong to the database that was moved.
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
            if (fs::exists(WithSuffix(file, companion), ec)) {
                fs::rename(WithSuffix(file, companion), WithSuffix(aside, companion), ec);
            }
        }
        return aside;
    }
    error = "no free name to move it to";
    return std::nullopt;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& file, Log& log,
                                                   std::chrono::milliseconds busyTimeout) {
    std::error_code ec;
    OpenResult result;
    // A bare file name has no parent to create; ec then stays clear and the open goes ahead.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        result = Failed(OpenOutcome::CannotOpen, "cannot create " + Quoted(file.parent_path()) + ": " + ec.message());
    } else {
        result = TryOpen(file, busyTimeout);
    }
    if (result.outcome == OpenOutcome::Unreadable) {
        std::string error;
        if (auto aside = MoveAside(file, error)) {
            log.Error("settings store: " + Quoted(file) + " is not a readable database (" + result.reason +
                      "); moved it to " + Quoted(*aside) + " and started a fresh one");
            // This second result replaces the first. It is not retried again: if the fresh file
            // fails as well, the store falls through to memory.
            result = TryOpen(file, busyTimeout);
        } else {
            result.reason += "; could not move it aside: " + error;
        }
    }
    if (result.outcome != OpenOutcome::Ready) {
        log.Error("settings store: cannot open " + Quoted(file) + " (" + result.reason +
                  "); settings stay in memory this session");
    }
    // After a failed open the database is null here, and that null is what the other methods test
    // to work in memory. The constructor is private, so make_unique could not call it.
    std::unique_ptr<SettingsStore> store(new SettingsStore(std::move(result.database), &log, file));
    store->m_fileLocked = result.outcome != OpenOutcome::Ready && result.locked;
    return store;
}

namespace {
// A function-local static is built on first use, so a hook can be set during static
// initialization. One hook serves the whole process.
std::function<void()>& AfterFileWrite() {
    static std::function<void()> hook;
    return hook;
}
void FileWritten() {
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (AfterFileWrite()) AfterFileWrite()();
}
}  // namespace

void SettingsStore::SetAfterFileWrite(std::function<void()> hook) { AfterFileWrite() = std::move(hook); }

// With no log either, such a store keeps silent about staying in memory.
std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore(nullptr, nullptr, {}));
}

SettingsStore::SettingsStore(std::unique_ptr<Database> database, Log* log, fs::path file)
    : m_database(std::move(database)), m_log(log), m_file(std::move(file)) {}

// Defined here because destroying the unique_ptr needs the complete Database type, which the
// header just declares.
SettingsStore::~SettingsStore() = default;

std::optional<StoreValue> SettingsStore::Get(std::string_view key) const {
    // A held entry decides the answer even when it is empty: that is a deletion the file refused,
    // and the key must read as absent although its row is still there.
    if (auto it = m_memory.find(key); it != m_memory.end()) return it->second;
    if (!m_database || m_fileRowsHidden) return std::nullopt;
    std::string error;
    std::optional<StoreValue> value = m_database->Read(key, error);
    if (!error.empty() && m_log) m_log->Error("settings store: cannot read " + Quoted(key) + ": " + error);
    return value;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const std::optional<StoreValue> value = Get(key);
    // The kind is checked first because std::get throws on the wrong alternative. Nothing is
    // converted: a key holding the int 3 gives GetFloat its default.
    return value && std::holds_alternative<int>(*value) ? std::get<int>(*value) : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const std::optional<StoreValue> value = Get(key);
    return value && std::holds_alternative<float>(*value) ? std::get<float>(*value) : defaultValue;
}

bool SettingsStore::HasKey(std::string_view key) const { return Get(key).has_value(); }

void SettingsStore::SetInt(std::string_view key, int value) { Set(key, StoreValue(value)); }

void SettingsStore::SetFloat(std::string_view key, float value) { Set(key, StoreValue(value)); }

void SettingsStore::Set(std::string_view key, const StoreValue& value) {
    std::string error;
    // The order matters: older held changes go to the file before this one, and a refusal there
    // skips the write, so this value joins them in memory.
    if (m_database && CatchUp(error) && m_database->Write(key, value, error)) {
        // CatchUp leaves a NaN in memory. After SetFloat("a", NaN) and then SetInt("a", 3), the
        // held NaN would hide the stored 3 if it were not erased here. The lookup by find lets a
        // string_view be used without building a string.
        if (auto it = m_memory.find(key); it != m_memory.end()) m_memory.erase(it);
        FileWritten();
        return;
    }
    if (m_database && m_log) {
        m_log->Error("settings store: cannot write " + Quoted(key) + " to " + Quoted(m_file) + " (" + error +
                     "); keeping it in memory this session");
    }
    KeepInMemory(key, value);
}

void SettingsStore::DeleteKey(std::string_view key) {
    std::string error;
    // Without a database, dropping the held value is the whole deletion. With one, the row must go
    // as well.
    if (!m_database || (CatchUp(error) && m_database->Delete(key, error))) {
        if (auto it = m_memory.find(key); it != m_memory.end()) m_memory.erase(it);
        if (m_database) FileWritten();
        return;
    }
    if (m_log) {
        m_log->Error("settings store: cannot delete " + Quoted(key) + " from " + Quoted(m_file) + " (" + error +
                     "); it reads as deleted this session");
    }
    // The empty value marks the key as deleted, hiding the file's row until CatchUp can remove it.
    KeepInMemory(key, std::nullopt);
}

void SettingsStore::DeleteAll() {
    std::string error;
    // Held changes are dropped without being replayed, since the reset would wipe them anyway. If
    // the file refuses, the flag hides all its rows, and values set later are still found in
    // memory.
    m_memory.clear();
    m_fileRowsHidden = m_database && !m_database->DeleteAll(error);
    if (m_database && !m_fileRowsHidden) FileWritten();
    if (m_fileRowsHidden && m_log) {
        m_log->Error("settings store: cannot delete the keys of " + Quoted(m_file) + " (" + error +
                     "); they read as deleted this session");
    }
}

// Requires an open database. A pending reset has to go first: run after the held values were
// written, it would delete them again.
bool SettingsStore::CatchUp(std::string& error) {
    if (m_fileRowsHidden && m_database->DeleteAll(error)) m_fileRowsHidden = false;
    if (m_fileRowsHidden) return false;
    // Stops at the first refusal: the file is still not taking writes, and each try may have
    // waited out the busy timeout.
    for (auto it = m_memory.begin(); it != m_memory.end();) {
        if (it->second && IsNaN(*it->second)) {
            ++it;  // never storable; it stays for the session
            continue;
        }
        // An entry leaves memory after the file has accepted it, so stopping midway loses nothing
        // and the next change resumes with the rest.
        const bool written = it->second ? m_database->Write(it->first, *it->second, error)
                                        : m_database->Delete(it->first, error);
        if (!written) return false;
        it = m_memory.erase(it);
    }
    return true;
}

std::vector<SettingsEntry> SettingsStore::List() const {
    std::map<std::string, StoreValue> entries;
    std::string error;
    if (m_database && !m_fileRowsHidden && !m_database->ReadAll(entries, error) && m_log) {
        m_log->Error("settings store: cannot list " + Quoted(m_file) + ": " + error);
    }
    // Memory is laid over the file's rows, as in Get: a held value replaces the row and a held
    // deletion removes it. If the file could not be listed in full, the result still has the rows
    // read so far plus the held values.
    for (const auto& [key, value] : m_memory) {
        if (value) {
            entries.insert_or_assign(key, *value);
        } else {
            entries.erase(key);
        }
    }
    std::vector<SettingsEntry> list;
    list.reserve(entries.size());
    for (auto& [key, value] : entries) list.push_back({key, value});
    return list;
}

void SettingsStore::SetLog(Log& log) {
    if (m_log) m_log = &log;
}

// A held NaN keeps this false until its key is overwritten or deleted, since CatchUp passes over
// it.
bool SettingsStore::Persistent() const { return m_database && m_memory.empty() && !m_fileRowsHidden; }

// Copies the key, because the entry outlives the caller's view, and replaces whatever was held for
// it before.
void SettingsStore::KeepInMemory(std::string_view key, std::optional<StoreValue> value) {
    m_memory.insert_or_assign(std::string(key), value);
    // A store that never reached its file says once that this session's changes will be lost.
    if (!m_database && m_log && !m_toldInMemory) {
        m_log->Warning("settings store: " + Quoted(key) + " and later changes stay in memory only; " +
                       Quoted(m_file) + " could not be opened");
        m_toldInMemory = true;
    }
}

}  // namespace gb
