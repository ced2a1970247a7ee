// The weapons in the shipped level's fights, read back from the log: driven by the autoplay bot
// against the level's opponents, every one of the four weapons deals damage, weapons on the
// opponent's vehicle as well as the player's, each damaging hit in the one line the logs agree on.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/content/levels/arena.json";
const std::regex kHitLine(R"(^\d+ INFO weapon hit: kind=(crossbow|glove|mace|flamethrower) side=(player|opponent) )"
                          R"(target=(\S+) damage=(\d+(\.\d{1,2})?)$)");

struct Hits {
    std::map<std::string, float> damageByKind;
    std::set<std::string> sides;
    int malformed = 0;
};

Hits ReadHits(const SimRun& run) {
    Hits hits;
    for (const auto& line : run.LinesWith("weapon hit: ")) {
        std::smatch m;
        if (!std::regex_match(line, m, kHitLine)) {
            ++hits.malformed;
            ADD_FAILURE() << "not in the agreed form: " << line;
            continue;
        }
        hits.damageByKind[m[1]] += std::stof(m[4]);
        hits.sides.insert(m[2]);
        const std::string number = m[4];
        if (number.find('.') != std::string::npos) {
            EXPECT_NE(number.back(), '0') << "no trailing zeros: " << line;
        }
    }
    return hits;
}

// Two attempts from seed 7: the bot's crossbow build meets the opponents' mace, glove and
// flamethrower.
TEST(WeaponsInTheArena, EveryWeaponDealsDamageInADefaultLevelFight) {
    TempDir dir;
    const SimRun run = RunSim(dir, {"--level", kLevel, "--autoplay", "--seed", "7", "--attempts", "2"}, {}, "weapons");
    ASSERT_EQ(run.result.status, 0) << run.err;
    EXPECT_TRUE(run.LinesWith(" ERROR ").empty()) << run.result.out;
    Hits hits = ReadHits(run);
    EXPECT_EQ(hits.malformed, 0);
    for (const char* kind : {"crossbow", "glove", "mace", "flamethrower"})
        EXPECT_GT(hits.damageByKind[kind], 0) << kind << " dealt no damage\n" << run.result.out;
    EXPECT_EQ(hits.sides, (std::set<std::string>{"player", "opponent"})) << "both vehicles' weapons act";
    // A mace's sparks come with its blows.
    EXPECT_FALSE(run.LinesWith("INFO Hit Registered").empty());
}

}  // namespace
}  // namespace gb::testing
