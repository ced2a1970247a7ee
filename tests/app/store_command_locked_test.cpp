// `gridbrawl store` on a database another process holds locked (a game running on it): the
// command says the store is locked, reads and changes nothing, and exits 1 — never "no key" for a
// key that is there, and never a change that would vanish with the command.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ostream>
#include <sstream>

#include "app/store_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

struct LockedCase {
    const char* name;
    std::vector<std::string> command;
};

void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name; }

class StoreCommandOnALockedStore : public ::testing::TestWithParam<LockedCase> {};

TEST_P(StoreCommandOnALockedStore, SaysItIsLockedAndChangesNothing) {
    testing::TempDir dir;
    const std::string data = (dir / "data").string();
    std::ostringstream ignored;
    ASSERT_EQ(RunStoreCommand({"--data-dir", data, "set", "Coins", "30"}, ignored, ignored), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "data" / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::vector<std::string> args = {"--data-dir", data};
    args.insert(args.end(), GetParam().command.begin(), GetParam().command.end());
    std::ostringstream out, err;
    const int status = RunStoreCommand(args, out, err);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("is locked by another process (is the game running?); nothing was read or changed"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("no key"), std::string::npos) << err.str();
    std::ostringstream after;
    ASSERT_EQ(RunStoreCommand({"--data-dir", data, "list"}, after, ignored), 0);
    EXPECT_EQ(after.str(), "Coins int 30\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, StoreCommandOnALockedStore,
                         ::testing::Values(LockedCase{"GetOfAKeyThatIsThere", {"get", "Coins"}},
                                           LockedCase{"Set", {"set", "Coins", "5"}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gb
