/*
 * Tests the settings store on a SQLite file and in memory, including what it does when the file is
 * damaged, blocked or locked. The common rules run against both kinds of store through one
 * parameterised fixture. The failure tests look at three places: what the open store answers, what
 * the captured log says, and what a newly opened store finds in the file. The last one tells a
 * value on disk from a value held for the session. A second raw connection plays the other process
 * that holds a lock or writes rows by hand.
 */
#include "platform/services/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/services/log.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The first captured error that names every one of `parts`, or an empty string.
std::string ErrorNaming(const Log& log, std::initializer_list<std::string> parts) {
    // The parts may stand in any order, and warnings are passed over. Tests compare the result
    // with an empty string to see whether such an error was logged.
    for (const LogLine& line : log.Captured()) {
        if (line.level != LogLevel::Error) continue;
        bool all = true;
        for (const std::string& part : parts) all = all && line.text.find(part) != std::string::npos;
        if (all) return line.text;
    }
    return {};
}

// A second connection to the store's file, as another process would hold it.
class RawDatabase {
public:
    // The result of opening is not checked here; a failure shows up in the code that Exec returns.
    // The file is created if it is missing, but its directory must exist.
    explicit RawDatabase(const fs::path& file) { sqlite3_open(file.c_str(), &m_db); }
    ~RawDatabase() { sqlite3_close(m_db); }
    // Two copies would close the same connection twice.
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;
    // The connection stays open between calls, so a transaction begun in one call keeps its lock
    // until a later call ends it or the object is destroyed.
    int Exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
};

// Gives each test its own directory, a log that records its lines, and a path whose parent
// directories do not exist yet. Open can be called repeatedly to get further stores on the same
// file, all of them reporting to the same log.
class SettingsStoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        log.SetCapture(true);
    }
    // A timeout of 0 makes a locked database fail at once, so the lock tests need not wait for the
    // default time to run out.
    std::unique_ptr<SettingsStore> Open(std::chrono::milliseconds busy = SettingsStore::kDefaultBusyTimeout) {
        return SettingsStore::Open(file, log, busy);
    }
    int Errors() const { return testing::CountErrors(log); }

    TempDir dir;
    // Initialised from dir, so it must be declared after it.
    fs::path file = dir / "data" / "nested" / "settings.db";
    Log log;
};

// ---- The same semantics whether the store is a file or lives in memory ----

struct Backend : gb::testing::NamedCase {
    bool onDisk;
};

// Runs each test below twice, once on a file and once in memory. Whatever holds here is what
// callers may rely on without knowing which kind they have.
class SettingsStoreSemantics : public SettingsStoreFileTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        SettingsStoreFileTest::SetUp();
        store = GetParam().onDisk ? Open() : SettingsStore::InMemory();
    }
    // Ordinary use, such as reading a missing key or the wrong kind, must not log an error. This
    // check adds that condition to every test of the fixture.
    void TearDown() override { EXPECT_EQ(Errors(), 0); }
    // Belongs to the derived class and is therefore destroyed before the log and the directory of
    // the base class, so a file store closes while both still exist.
    std::unique_ptr<SettingsStore> store;
};

TEST_P(SettingsStoreSemantics, AbsentKeysGiveTheCallersDefault) {
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
    EXPECT_EQ(store->GetInt("Coins"), 0);
    EXPECT_EQ(store->GetFloat("OverrideBudgetMultiplier", 0.75f), 0.75f);
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_FALSE(store->Get("Coins").has_value());
    // The reads above handed out defaults, and none of them may have been stored.
    EXPECT_TRUE(store->List().empty());
}

TEST_P(SettingsStoreSemantics, ValuesReadBackExactly) {
    store->SetInt("Coins", 30);
    store->SetInt("Min", INT32_MIN);
    store->SetFloat("Multiplier", 0.65f);
    // 1e-40f is below the smallest normal float, so a path that flushes such numbers to zero fails
    // here.
    store->SetFloat("Tiny", 1e-40f);
    EXPECT_EQ(store->GetInt("Coins"), 30);
    EXPECT_EQ(store->GetInt("Min"), INT32_MIN);
    EXPECT_EQ(store->GetFloat("Multiplier"), 0.65f);
    EXPECT_EQ(store->GetFloat("Tiny"), 1e-40f);
    store->SetInt("Coins", 31);
    EXPECT_EQ(store->GetInt("Coins"), 31);
}

TEST_P(SettingsStoreSemantics, ReadingTheOtherKindGivesTheDefault) {
    store->SetInt("Coins", 30);
    store->SetFloat("Multiplier", 2.0f);
    // There is no conversion between kinds: 2.0f is not read as the int 2, although nothing would
    // be lost. The key still counts as present, so HasKey alone does not tell whether GetInt will
    // find a value.
    EXPECT_EQ(store->GetFloat("Coins", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("Multiplier", -1), -1);
    EXPECT_TRUE(store->HasKey("Coins"));
    EXPECT_TRUE(store->HasKey("Multiplier"));
}

TEST_P(SettingsStoreSemantics, WritingTheOtherKindReplacesTheKey) {
    store->SetInt("Value", 3);
    store->SetFloat("Value", 3.5f);
    EXPECT_EQ(store->GetInt("Value", -1), -1);
    EXPECT_EQ(store->GetFloat("Value"), 3.5f);
    store->SetInt("Value", 4);
    EXPECT_EQ(store->GetFloat("Value", -1.0f), -1.0f);
    // A key has one value whatever its kind. A store that kept ints and floats apart would list
    // two entries here.
    EXPECT_EQ(store->List(), (std::vector<SettingsEntry>{{"Value", 4}}));
}

TEST_P(SettingsStoreSemantics, DeleteRemovesOneKeyAndDeleteAllEvery) {
    store->SetInt("A", 1);
    store->SetInt("B", 2);
    store->SetFloat("C", 3.0f);
    store->DeleteKey("B");
    // Deleting a key that is not there does nothing, and the check in TearDown makes sure it is
    // not logged as an error.
    store->DeleteKey("Missing");
    EXPECT_FALSE(store->HasKey("B"));
    EXPECT_EQ(store->GetInt("B", 9), 9);
    EXPECT_EQ(store->GetInt("A"), 1);
    store->DeleteAll();
    EXPECT_TRUE(store->List().empty());
    EXPECT_EQ(store->GetFloat("C", 8.0f), 8.0f);
}

TEST_P(SettingsStoreSemantics, ListIsSortedByKeyWithKinds) {
    store->SetFloat("b", 0.5f);
    store->SetInt("a", 1);
    store->SetInt("B", 2);
    store->SetInt("ab", 3);
    // The order is by byte, not by alphabet: "B" (0x42) comes before "a" (0x61), and "ab" falls
    // between "a" and "b".
    const std::vector<SettingsEntry> expected{{"B", 2}, {"a", 1}, {"ab", 3}, {"b", 0.5f}};
    EXPECT_EQ(store->List(), expected);
    EXPECT_STREQ(StoreKindName(expected[3].value), "float");
    EXPECT_STREQ(StoreKindName(expected[0].value), "int");
}

TEST_P(SettingsStoreSemantics, KeysWithQuotesAndSqlAreOnlyKeys) {
    // The explicit length of 10 keeps the bytes after the embedded NUL; without it the string
    // would end at "nul". The empty string is a valid key as well.
    const std::vector<std::string> keys{"it's", "a\"b", "x'); DROP TABLE settings; --", "%_*", "",
                                        std::string("nul\0inside", 10), "ünïcode"};
    int value = 0;
    for (const std::string& key : keys) store->SetInt(key, ++value);
    // Counting starts again, so each key must return its own number. Two keys folded into one
    // would show up as a wrong value.
    value = 0;
    for (const std::string& key : keys) EXPECT_EQ(store->GetInt(key, -1), ++value) << key;
    EXPECT_EQ(store->List().size(), keys.size());
    // A key cut off at its NUL byte would be found under this name.
    EXPECT_FALSE(store->HasKey("nul"));
    // Removes exactly one entry; treated as a pattern, the key could match others too.
    store->DeleteKey("%_*");
    EXPECT_EQ(store->List().size(), keys.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreSemantics,
                         ::testing::Values(Backend{"File", true}, Backend{"Memory", false}),
                         gb::testing::CaseName);

// ---- Durability ----

TEST_F(SettingsStoreFileTest, WriteIsOnDiskWhenTheCallReturns) {
    // The fork comes before this process opens the store, since a SQLite connection must not be
    // carried across a fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Another process that writes and ends without closing the store or running destructors.
        Log childLog;
        auto store = SettingsStore::Open(file, childLog);
        store->SetInt("CurrentLevel", 7);
        store->SetFloat("OverrideBudgetMultiplier", 0.65f);
        // _exit skips destructors and so leaves out any work done on closing. Status 3 means that
        // a write stayed in memory, which the parent can tell from a crash.
        _exit(store->Persistent() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the process ended by itself, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = Open();
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 7);
    EXPECT_EQ(store->GetFloat("OverrideBudgetMultiplier"), 0.65f);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SettingsStoreFileTest, OpenCreatesTheParentDirectories) {
    auto store = Open();
    store->SetInt("Coins", 5);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(store->Persistent());
}

// ---- A file that is not a readable database is moved aside ----

struct UnreadableCase : gb::testing::NamedCase {
    // Writes the unreadable file at the given path; the parent directory exists by then.
    std::function<void(const fs::path&)> make;
};

void MakeCorruptedDatabase(const fs::path& file) {
    {
        // The inner block closes the connection before the bytes are read, so that the file is
        // complete and no longer in use when it is overwritten.
        RawDatabase db(file);
        db.Exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)");
        for (int i = 0; i < 300; ++i) {
            db.Exec("INSERT INTO settings VALUES ('key" + std::to_string(i) + "', 'int', " + std::to_string(i) + ")");
        }
    }
    // Keep the 100-byte header (so the file still looks like a database) and ruin every page after it.
    std::string bytes = ReadBytes(file);
    // A fixed pattern keeps the damage the same in every run: byte 100 becomes 703 mod 256 = 191.
    // The first page goes on after the header with the table of the schema, so that is ruined too.
    for (size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    WriteBytes(file, bytes);
}

// A sound file whose key index has lost its entries: the quick check passes it, and a write then
// adds a second row for its key that reads never find. Empties the index's one leaf page.
void MakeIndexMissingRows(const fs::path& file) {
    int root = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL);"
                         "INSERT INTO settings VALUES ('CurrentLevel', 'int', 3), ('Coins', 'int', 7)",
                     nullptr, nullptr, nullptr);
        // SQLite creates an index of this name for the TEXT PRIMARY KEY. The callback stores the
        // number of its root page; if no row is found, root stays 0 and the check below fails.
        sqlite3_exec(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_settings_1'",
                     [](void* out, int, char** values, char**) {
                         *static_cast<int*>(out) = std::atoi(values[0]);
                         return 0;
                     },
                     &root, nullptr);
        sqlite3_close(db);
    }
    ASSERT_GT(root, 1);
    std::string bytes = ReadBytes(file);
    // Pages are numbered from 1, so root page 3, for example, starts at byte 2 * 4096 = 8192.
    const size_t page = static_cast<size_t>(root - 1) * 4096;  // SQLite's default page size
    ASSERT_GE(bytes.size(), page + 8);
    // Leaf page header: no free block, no cells, cell content from the page's end, no fragments.
    const char emptyLeaf[] = {0, 0, 0, 0, 0x10, 0, 0};
    // Writing starts one byte into the page so that its type byte stays and it remains a valid
    // index leaf. The bytes 0x10 and 0 are 4096 in big-endian order, the end of the page.
    bytes.replace(page + 1, sizeof emptyLeaf, emptyLeaf, sizeof emptyLeaf);
    WriteBytes(file, bytes);
}

class SettingsStoreUnreadable : public SettingsStoreFileTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(SettingsStoreUnreadable, IsMovedAsideIntactAndAFreshStoreTakesItsPlace) {
    fs::create_directories(file.parent_path());
    GetParam().make(file);
    const std::string bytes = ReadBytes(file);
    // An earlier casualty already holds the first name; it must be left as it is.
    fs::path earlier = file;
    // This appends to the file name itself; the / operator would make a path below the file.
    earlier += ".unreadable-1";
    WriteBytes(earlier, "earlier");

    auto store = Open();

    fs::path aside = file;
    aside += ".unreadable-2";
    // The log is how a user learns where the old data went, so the error must name both the
    // original path and the new one.
    EXPECT_NE(ErrorNaming(log, {file.string(), aside.string()}), "") << "no error naming both paths";
    EXPECT_EQ(ReadBytes(aside), bytes);
    EXPECT_EQ(ReadBytes(earlier), "earlier");
    // "key1" comes from the database with ruined pages and "CurrentLevel" from the one with the
    // emptied index. Neither value may be carried over into the new store.
    EXPECT_EQ(store->GetInt("key1", -1), -1);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
    EXPECT_TRUE(store->List().empty());
    store->SetInt("Coins", 12);
    EXPECT_TRUE(store->Persistent());
    // Closes the store before the file is opened again, so the value 12 must come from disk.
    store.reset();
    // The error about the moved file is still captured; without clearing it the count below would
    // not be 0.
    log.ClearCaptured();
    EXPECT_EQ(Open()->GetInt("Coins"), 12);
    EXPECT_EQ(Errors(), 0);
}

// The cases go from plainly foreign to nearly sound: text, garbage of page size, a real header
// over ruined pages, an index that disagrees with its table, and a valid database whose settings
// table has other columns.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreUnreadable,
    ::testing::Values(
        UnreadableCase{"ShortText", [](const fs::path& f) { WriteBytes(f, "this is not a database\n"); }},
        UnreadableCase{"GarbagePages",
                       [](const fs::path& f) {
                           std::string bytes(8192, '\0');
                           // The first byte becomes 17, not the "S" that opens a SQLite file, so
                           // this one fails at the header already.
                           for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 17);
                           WriteBytes(f, bytes);
                       }},
        UnreadableCase{"CorruptedPages", MakeCorruptedDatabase},
        UnreadableCase{"KeyIndexMissingRows", MakeIndexMissingRows},
        UnreadableCase{"SettingsTableOfAnotherShape",
                       [](const fs::path& f) { RawDatabase(f).Exec("CREATE TABLE settings (name TEXT, data BLOB)"); }}),
    gb::testing::CaseName);

TEST_F(SettingsStoreFileTest, ADatabaseWithOtherTablesIsKept) {
    fs::create_directories(file.parent_path());
    {
        RawDatabase db(file);
        // A valid database without a settings table is not damaged. The store adds its own table
        // beside the foreign one and moves nothing.
        db.Exec("CREATE TABLE notes (text TEXT)");
    }
    auto store = Open();
    store->SetInt("Coins", 1);
    EXPECT_EQ(Errors(), 0);
    EXPECT_TRUE(store->Persistent());
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".unreadable-1")));
}

// ---- A database that cannot be opened is left alone; the session goes on in memory ----

struct UnopenableCase : gb::testing::NamedCase {
    // Makes the obstacle and returns the path that must come through untouched.
    std::function<fs::path(const fs::path& dir, fs::path& file)> make;
};

class SettingsStoreUnopenable : public SettingsStoreFileTest, public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(SettingsStoreUnopenable, LeavesItUntouchedAndKeepsValuesInMemory) {
    // The case may change file to point at its obstacle. The path returned can differ from file:
    // when the data directory is a regular file, the obstacle is the parent of the database path.
    const fs::path obstacle = GetParam().make(dir.Path(), file);
    const auto before = fs::status(obstacle).type();
    // A directory has no bytes to compare, so for that case the file inside it is checked at the
    // end.
    const std::string bytes = fs::is_regular_file(obstacle) ? ReadBytes(obstacle) : "";

    auto store = Open();

    EXPECT_NE(ErrorNaming(log, {file.string(), "memory"}), "");
    store->SetInt("Coins", 40);
    store->SetFloat("Multiplier", 0.5f);
    EXPECT_EQ(store->GetInt("Coins"), 40);
    EXPECT_EQ(store->GetFloat("Multiplier"), 0.5f);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
    EXPECT_FALSE(store->Persistent());
    int memoryWarnings = 0;
    for (const LogLine& line : log.Captured()) memoryWarnings += line.level == LogLevel::Warning;
    // Two values were set by now, so a warning per write would have given at least two.
    EXPECT_EQ(memoryWarnings, 1) << "the in-memory session is told once, not per write";
    EXPECT_EQ(fs::status(obstacle).type(), before);
    if (before == fs::file_type::regular) {
        EXPECT_EQ(ReadBytes(obstacle), bytes);
    } else {
        EXPECT_EQ(ReadBytes(obstacle / "inside"), "kept");
    }
    // Moving aside is meant for files that were read and found bad. An obstacle says nothing about
    // the content, so no such file may appear.
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".unreadable-1")));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SettingsStoreUnopenable,
    ::testing::Values(
        UnopenableCase{"DatabasePathIsADirectory",
                       [](const fs::path& dir, fs::path& file) {
                           file = dir / "settings.db";
                           fs::create_directories(file);
                           WriteBytes(file / "inside", "kept");
                           return file;
                       }},
        UnopenableCase{"DataDirIsAFile",
                       [](const fs::path& dir, fs::path& file) {
                           WriteBytes(dir / "data", "a file where the data directory should be");
                           file = dir / "data" / "settings.db";
                           return dir / "data";
                       }}),
    gb::testing::CaseName);

TEST_F(SettingsStoreFileTest, ADatabaseLockedByAnotherProcessIsNotMoved) {
    // The temporary store is closed at the end of this statement, leaving 3 in the file and no
    // connection that could get in the way of the lock.
    Open()->SetInt("Coins", 3);
    RawDatabase other(file);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    // The lock is held by this same process, so waiting could not help; a timeout of 0 fails
    // straight away.
    auto store = Open(std::chrono::milliseconds(0));

    EXPECT_NE(ErrorNaming(log, {file.string(), "memory"}), "");
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".unreadable-1")));
    store->SetInt("Coins", 4);
    EXPECT_EQ(store->GetInt("Coins"), 4);
    other.Exec("ROLLBACK");
    // The 4 was written to a session that had fallen back to memory. It must not reach the file
    // later, even though the lock is gone by now.
    EXPECT_EQ(Open()->GetInt("Coins"), 3) << "the locked database keeps its values";
}

// ---- A write that fails after a good open ----

TEST_F(SettingsStoreFileTest, AFailedWriteIsLoggedAndKeptInMemory) {
    // The store opens before the lock is taken, so here the file is known to be good and only the
    // later writes fail.
    auto store = Open(std::chrono::milliseconds(0));
    store->SetInt("Coins", 1);
    store->SetInt("Level", 2);
    RawDatabase other(file);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    // Both changes are refused by the file and held in memory. Reads put them over what the file
    // has: "Coins" gives 5, and the deleted "Level" is absent although its row still exists on
    // disk.
    store->SetInt("Coins", 5);
    store->DeleteKey("Level");

    EXPECT_NE(ErrorNaming(log, {"'Coins'", "memory"}), "");
    EXPECT_NE(ErrorNaming(log, {"'Level'"}), "");
    EXPECT_EQ(store->GetInt("Coins"), 5);
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_EQ(store->List(), (std::vector<SettingsEntry>{{"Coins", 5}}));
    EXPECT_FALSE(store->Persistent());

    other.Exec("ROLLBACK");
    // This write retries what is held: the file receives Coins 5, the deletion of Level and the
    // new key. A fresh store then lists Coins and Other and no Level.
    store->SetInt("Other", 1);
    EXPECT_TRUE(store->Persistent()) << "the next write that goes through takes the held values along";
    EXPECT_EQ(Open()->List(), (std::vector<SettingsEntry>{{"Coins", 5}, {"Other", 1}}));
}

TEST_F(SettingsStoreFileTest, AFailedResetHidesTheFileUntilItGoesThrough) {
    auto store = Open(std::chrono::milliseconds(0));
    store->SetInt("Coins", 1);
    store->SetFloat("Multiplier", 0.5f);
    RawDatabase other(file);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    // The reset cannot reach the file, so it is remembered and the old rows are hidden from reads.
    // Level is set after it and must survive it.
    store->DeleteAll();
    store->SetInt("Level", 3);

    EXPECT_NE(ErrorNaming(log, {"cannot delete the keys", file.string()}), "");
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->List(), (std::vector<SettingsEntry>{{"Level", 3}}));
    EXPECT_FALSE(store->Persistent());

    other.Exec("ROLLBACK");
    // The held reset has to reach the file before the values set after it. The other way round it
    // would wipe Level, and the list would have Stage alone.
    store->SetInt("Stage", 4);
    EXPECT_TRUE(store->Persistent());
    EXPECT_EQ(Open()->List(), (std::vector<SettingsEntry>{{"Level", 3}, {"Stage", 4}}));
}

TEST_F(SettingsStoreFileTest, ANaNFloatIsRefusedByTheFileButKeptForTheSession) {
    auto store = Open();
    store->SetFloat("Multiplier", std::nanf(""));
    // SQLite turns a NaN into NULL, which a NOT NULL column does not accept, so the value cannot
    // be stored in the file.
    EXPECT_NE(ErrorNaming(log, {"'Multiplier'", "NaN"}), "");
    // NaN is unequal to itself, so comparing with EXPECT_EQ would fail even for the right result.
    EXPECT_TRUE(std::isnan(store->GetFloat("Multiplier", 1.0f)));
    EXPECT_FALSE(Open()->HasKey("Multiplier"));
}

TEST_F(SettingsStoreFileTest, RowsWrittenByHandInAnotherFormReadAsAbsent) {
    Open()->SetInt("Coins", 1);
    {
        // Bypasses the store's own checks. 'ten' is not a number, 'bool' is not a known kind and
        // 99999999999 exceeds the int32 maximum of 2147483647, so all three read as absent and are
        // missing from the list. The integer 2 under 'float' is accepted and becomes 2.0f.
        RawDatabase db(file);
        db.Exec("INSERT INTO settings VALUES ('Text', 'int', 'ten'), ('Bool', 'bool', 1), "
                "('Huge', 'int', 99999999999), ('Whole', 'float', 2)");
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("Text", -1), -1);
    EXPECT_EQ(store->GetInt("Bool", -1), -1);
    EXPECT_EQ(store->GetInt("Huge", -1), -1);
    EXPECT_EQ(store->GetFloat("Whole"), 2.0f);
    EXPECT_EQ(store->List(), (std::vector<SettingsEntry>{{"Coins", 1}, {"Whole", 2.0f}}));
}

}  // namespace
}  // namespace gb
