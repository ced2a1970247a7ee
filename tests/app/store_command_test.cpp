/*
 * Runs the `store` command in-process through RunStoreCommand, with string streams in place of the
 * terminal, and checks exit status, stdout and stderr separately. Tests that need a store call
 * Store, which puts a temporary data directory in front of the arguments and hands them to RunRaw;
 * argument errors go straight to RunRaw. State passes from one call to the next only through the
 * database on disk, so a later `get` or `list` shows what an earlier `set` really wrote. Status 0
 * is success, 1 a missing key or a store that cannot be opened, 2 bad arguments.
 */
#include "app/store_command.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class StoreCommand : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no command is run without a
    // temporary directory.
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }

    // Runs the command on the test's data directory.
    Result Store(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", dataDir.string()});
        return RunRaw(args);
    }
    static Result RunRaw(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunStoreCommand(args, out, err);
        return {status, out.str(), err.str()};
    }

    // Must stay declared before dataDir, whose initializer uses it. The fixture never creates
    // dataDir itself, which lets tests take its absence as proof that no store was opened.
    testing::TempDir dir;
    fs::path dataDir = dir / "data";
};

TEST_F(StoreCommand, SetGetListResetRoundTrip) {
    // The type follows from how the value is written: 30 is stored as an int, 0.65 as a float.
    // Coins is set twice, so the list must show one entry with the later value, and keys come out
    // sorted by name, not in the order they were set.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"set", "Coins", "30"}, {"set", "OverrideBudgetMultiplier", "0.65"}, {"set", "CurrentLevel", "7"},
             {"set", "Offset", "-0.5"}, {"set", "Coins", "31"}}) {
        const Result r = Store(args);
        ASSERT_EQ(r.status, 0) << args[1] << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
    const Result list = Store({"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "Coins int 31\nCurrentLevel int 7\nOffset float -0.5\nOverrideBudgetMultiplier float 0.65\n");
    EXPECT_EQ(Store({"get", "OverrideBudgetMultiplier"}).out, "0.65\n");
    EXPECT_EQ(Store({"get", "Coins"}).out, "31\n");

    const Result reset = Store({"reset"});
    EXPECT_EQ(reset.status, 0);
    EXPECT_EQ(Store({"list"}).out, "");
    const Result missing = Store({"get", "Coins"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "gridbrawl store: no key 'Coins'\n");
}

TEST_F(StoreCommand, EditsTheSameStoreTheGameOpens) {
    ASSERT_EQ(Store({"set", "CurrentLevel", "7"}).status, 0);
    ASSERT_EQ(Store({"set", "Multiplier", "1e-3"}).status, 0);
    Log log;
    auto store = SettingsStore::Open(dataDir / "settings.db", log);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 7);
    EXPECT_EQ(store->GetFloat("Multiplier"), 0.001f);
    store->SetFloat("Whole", 3.0f);
    // Lets go of this handle before the command opens the same database.
    store.reset();
    // A float that happens to be whole still reads back as a float when fed to `set`.
    EXPECT_EQ(Store({"get", "Whole"}).out, "3.0\n");
}

TEST_F(StoreCommand, OptionsMayComeAfterTheCommand) {
    EXPECT_EQ(RunRaw({"set", "A", "1", "--data-dir=" + dataDir.string()}).status, 0);
    EXPECT_EQ(RunRaw({"get", "A", "--data-dir", dataDir.string()}).out, "1\n");
    EXPECT_EQ(Store({"set", "--", "-key", "2"}).status, 0) << "after -- a word starting with '-' is a key";
    EXPECT_EQ(Store({"get", "--", "-key"}).out, "2\n");
}

struct BadArgsCase : gb::testing::NamedCase {
    std::vector<std::string> args;
    const char* message;
};

// StoreCommand already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoreCommandBadArgs : public StoreCommand, public ::testing::WithParamInterface<BadArgsCase> {};

TEST_P(StoreCommandBadArgs, ExitsTwoWithOneLineNamingTheProblem) {
    const Result r = RunRaw(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("gridbrawl store: ") + GetParam().message + "\n");
}

// Puts a valid data directory in front of the same bad arguments, so the refusal cannot be due to
// a missing one. The directory must still not exist afterwards: arguments are checked in full
// before the store is opened.
TEST_P(StoreCommandBadArgs, TouchesNoStore) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), {"--data-dir", dataDir.string()});
    EXPECT_EQ(RunRaw(args).status, 2);
    EXPECT_FALSE(fs::exists(dataDir));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreCommandBadArgs,
    ::testing::Values(BadArgsCase{"UnknownOption", {"--x", "list"}, "unknown argument '--x'"},
                      BadArgsCase{"UnknownShortOption", {"list", "-q"}, "unknown argument '-q'"},
                      BadArgsCase{"NoCommand", {}, "needs a command: list, get KEY, set KEY VALUE or reset"},
                      BadArgsCase{"UnknownCommand", {"frob"}, "unknown command 'frob'"},
                      BadArgsCase{"SetWithoutValue", {"set", "A"}, "'set' needs KEY VALUE"},
                      BadArgsCase{"SetWithNothing", {"set"}, "'set' needs KEY VALUE"},
                      BadArgsCase{"GetWithoutKey", {"get"}, "'get' needs KEY"},
                      BadArgsCase{"GetTwoKeys", {"get", "A", "B"}, "unexpected argument 'B'"},
                      BadArgsCase{"ListWithOperand", {"list", "all"}, "unexpected argument 'all'"},
                      BadArgsCase{"ResetWithOperand", {"reset", "now"}, "unexpected argument 'now'"},
                      BadArgsCase{"SetJunkValue", {"set", "A", "lots"}, "'lots' is not a number"},
                      BadArgsCase{"SetOverflow", {"set", "A", "9999999999"}, "'9999999999' is out of range"},
                      BadArgsCase{"SetNaN", {"set", "A", "nan"}, "'nan' is not a number"},
                      BadArgsCase{"DataDirWithoutValue", {"list", "--data-dir"}, "'--data-dir' needs a directory"},
                      BadArgsCase{"DataDirEmpty", {"--data-dir=", "list"}, "'--data-dir' needs a directory"}),
    gb::testing::CaseName);

// "SetA1Help" for {"set", "A", "1", "--help"}: the letters and digits of the arguments, each
// argument capitalised.
std::string ArgumentsName(const std::vector<std::string>& args) {
    std::string name;
    for (const auto& arg : args) {
        bool first = true;
        for (char c : arg) {
            // Test names may hold only letters, digits and underscores, so dashes are dropped.
            // Skipping them before `first` is cleared makes "--help" give "Help", and {"--x",
            // "-h"} give "XH". The cast matters because isalnum is undefined for negative char
            // values.
            if (!std::isalnum(static_cast<unsigned char>(c))) continue;
            name += first ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            first = false;
        }
    }
    return name;
}

class StoreCommandHelp : public StoreCommand, public ::testing::WithParamInterface<std::vector<std::string>> {};

// Help wins over everything else on the line: an unknown option or command beside it is not an
// error, and a complete `set A 1` is not carried out.
TEST_P(StoreCommandHelp, PrintsUsageAndExitsZero) {
    const Result r = Store(GetParam());
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // check; more help text may follow.
    EXPECT_EQ(r.out.rfind("usage: gridbrawl store [--data-dir DIR] list | get KEY | set KEY VALUE | reset\n", 0), 0u)
        << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(dataDir)) << "help opens no store";
}

INSTANTIATE_TEST_SUITE_P(Placements, StoreCommandHelp,
                         ::testing::Values(std::vector<std::string>{"--help"},
                                           std::vector<std::string>{"set", "A", "1", "--help"},
                                           std::vector<std::string>{"--x", "-h"},
                                           std::vector<std::string>{"frob", "--help"}),
                         [](const auto& test) { return ArgumentsName(test.param); });

// A plain file in the directory's place means settings.db cannot be created below it. That is
// status 1, not the 2 of bad arguments, and the file in the way keeps its contents.
TEST_F(StoreCommand, AStoreThatCannotBeOpenedFailsWithTheReason) {
    testing::WriteBytes(dataDir, "a file where the data directory should be");
    const Result r = Store({"set", "Coins", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("gridbrawl store: settings store: cannot open '" + (dataDir / "settings.db").string()),
              std::string::npos)
        << r.err;
    EXPECT_EQ(testing::ReadBytes(dataDir), "a file where the data directory should be");
}

// Here the database file can be reached but is not a database. It is renamed with its bytes kept,
// the `set` goes into a fresh store, and the status stays 0 although stderr names the renamed
// file.
TEST_F(StoreCommand, AnUnreadableStoreIsMovedAsideAndTheCommandGoesOn) {
    fs::create_directories(dataDir);
    testing::WriteBytes(dataDir / "settings.db", "garbage");
    const Result r = Store({"set", "Coins", "5"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("settings.db.unreadable-1"), std::string::npos) << r.err;
    EXPECT_EQ(testing::ReadBytes(dataDir / "settings.db.unreadable-1"), "garbage");
    EXPECT_EQ(Store({"get", "Coins"}).out, "5\n");
}

}  // namespace
}  // namespace gb
