// The weapons in the shipped level's fights: driven by the autoplay bot, a glove lands blows on
// the other vehicle's sections and a mace throws sparks. The seed picks a build with both.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

TEST(WeaponsInTheArena, AGloveLandsBlowsAndAMaceThrowsSparksInADefaultLevelFight) {
    TempDir dir;
    const std::string level = std::string(GB_SOURCE_DIR) + "/content/levels/arena.json";
    const SimRun run = RunSim(dir, {"--level", level, "--autoplay", "--seed", "6", "--attempts", "3"}, {}, "weapons");
    ASSERT_EQ(run.result.status, 0) << run.err;
    EXPECT_FALSE(run.LinesWith("INFO autoplay: drag boxing_glove").empty()) << "the build carries a glove";
    EXPECT_FALSE(run.LinesWith("INFO autoplay: drag mace").empty()) << "and a mace";
    EXPECT_FALSE(run.LinesWith("INFO Boxing glove hit").empty()) << run.result.out;
    EXPECT_FALSE(run.LinesWith("INFO Hit Registered").empty());
    EXPECT_TRUE(run.LinesWith(" ERROR ").empty()) << run.result.out;
}

}  // namespace
}  // namespace gb::testing
