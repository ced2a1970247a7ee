// The settings store under SIGKILL: a child process counts upwards in the store, telling the
// parent each value once the write has returned, and the parent kills it at a random moment —
// while it opens the store, between writes, inside one. After every kill the store must open
// without being moved aside, pass SQLite's integrity check, and hold the last value the child
// acknowledged or the one after it (written, but killed before it could say so).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr const char* kKey = "Counter";

// The child: opens the store and writes the next value after the stored one, for ever,
// acknowledging each on `ack` after the write has returned.
[[noreturn]] void CountInTheStore(const fs::path& file, int ack) {
    Log log;
    auto store = SettingsStore::Open(file, log);
    for (int32_t value = store->GetInt(kKey, 0) + 1;; ++value) {
        store->SetInt(kKey, value);
        if (!store->Persistent()) _exit(3);  // a write that did not reach the file is no acknowledgement
        if (write(ack, &value, sizeof value) != sizeof value) _exit(4);
    }
}

// Reads acknowledgements until `wanted` have come or the child has gone; returns the last.
std::optional<int32_t> ReadAcks(int fd, int wanted, bool untilEnd) {
    std::optional<int32_t> last;
    for (int got = 0; untilEnd || got < wanted; ++got) {
        int32_t value = 0;
        const ssize_t n = read(fd, &value, sizeof value);
        if (n != sizeof value) break;  // end of the pipe: the child is gone
        last = value;
    }
    return last;
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            result = text ? text : "no answer";
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

// A directory in RAM when the machine has one. SIGKILL ends the process, not the machine: what
// the child handed to the kernel stays either way, so a RAM filesystem shows the outcomes a disk
// shows, without waiting a disk's sync at every write (200 kills then take seconds, not minutes).
class KillTestDir {
public:
    KillTestDir() {
        std::string pattern = "/dev/shm/gridbrawl-kill-XXXXXX";
        if (fs::is_directory("/dev/shm") && mkdtemp(pattern.data()) != nullptr) m_ram = pattern;
    }
    ~KillTestDir() {
        std::error_code ec;
        if (!m_ram.empty()) fs::remove_all(m_ram, ec);
    }
    KillTestDir(const KillTestDir&) = delete;
    KillTestDir& operator=(const KillTestDir&) = delete;
    fs::path Path() const { return m_ram.empty() ? m_disk.Path() : m_ram; }

private:
    fs::path m_ram;
    testing::TempDir m_disk;
};

TEST(SettingsStoreKill, EveryKillLeavesAnIntactStoreWithTheAcknowledgedValueOrTheNext) {
    KillTestDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const fs::path file = dir.Path() / "settings.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> acksBeforeKill(0, 3);
    std::uniform_int_distribution<int> extraMicroseconds(0, 400);

    int32_t stored = 0;  // what the store held before this child began
    int killedInsideAWrite = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int ack[2];
        ASSERT_EQ(pipe(ack), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(ack[0]);
            CountInTheStore(file, ack[1]);
        }
        close(ack[1]);
        std::optional<int32_t> acknowledged = ReadAcks(ack[0], acksBeforeKill(random), false);
        usleep(static_cast<useconds_t>(extraMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << WEXITSTATUS(status);
        if (auto later = ReadAcks(ack[0], 0, true)) acknowledged = later;
        close(ack[0]);

        Log log;
        log.SetCapture(true);
        auto store = SettingsStore::Open(file, log);
        ASSERT_TRUE(log.Captured().empty()) << log.Captured().front().text;
        ASSERT_TRUE(store->Persistent());
        ASSERT_EQ(IntegrityCheck(file), "ok");
        const int32_t last = acknowledged.value_or(stored);
        const int32_t now = store->GetInt(kKey, 0);
        ASSERT_TRUE(now == last || now == last + 1)
            << "stored " << now << ", last acknowledged " << last << (acknowledged ? "" : " (before this child)");
        killedInsideAWrite += now == last + 1;
        stored = now;
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "settings.db.unreadable-1"));
    // How many kills landed after a write reached the file but before its acknowledgement; not a
    // condition, since where the kills land depends on the machine.
    RecordProperty("KilledBetweenCommitAndAck", killedInsideAWrite);
    RecordProperty("FinalValue", stored);
}

}  // namespace
}  // namespace gb
