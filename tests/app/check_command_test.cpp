// `gridbrawl check` prints warnings and still passes; `sim` logs them at frame 0.
#include "app/check_command.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

// A preset that lists one part in two stacks: runnable, almost surely a slip.
constexpr const char* kTwinPreset =
    R"("items": {"wheel": {"Value": 5}},
       "presets": {"twin": {"Components": [{"DisplayItem": "item:wheel"}, {"DisplayItem": "item:wheel"}],
                            "StartingObjects": [], "ObjectPositions": []}},)";

// Writes the twin preset's level into a fresh temporary directory before each test, and holds the
// one warning both tests expect, word for word.
class CheckWarnings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        testing::WriteBytes(level, testing::LevelText(R"({"name": "Only"})", kTwinPreset));
    }
    // The order of these members matters: `level` is built from `dir` and `warning` from `level`,
    // and members are initialised in the order they are declared.
    testing::TempDir dir;
    std::filesystem::path level = dir / "twin.json";
    // Positions count from 0, so the complaint is about the second entry and points back to the
    // first.
    std::string warning = level.string() +
                          ": $.presets.twin.Components[1]: warning: the item \"wheel\" is in stack 0 too: every take "
                          "lowers both quantities and the spend counts the part twice";
};

TEST_F(CheckWarnings, ArePrintedAndTheCheckStillPasses) {
    std::ostringstream out, err;
    // Runs in-process with string streams, so both outputs can be compared whole: the verdict with
    // its count on one, the warning on the other.
    EXPECT_EQ(RunCheckCommand({level.string()}, out, err), 0);
    EXPECT_EQ(out.str(), level.string() + ": ok (1 warning)\n");
    EXPECT_EQ(err.str(), warning + "\n");
}

TEST_F(CheckWarnings, AreLoggedAtFrameZeroOfARun) {
    // One frame is enough, as the warning is due at frame 0.
    const auto run = testing::RunGridbrawl(
        {"sim", "--level", level.string(), "--frames", "1", "--data-dir", (dir / "data").string()});
    EXPECT_EQ(run.status, 0);
    // Searched for and not compared whole, since the run's log may hold other lines.
    EXPECT_NE(run.out.find("0 WARN " + warning + "\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace gb
