#pragma once
// One fight of the balance lab: what it is to be (LabFightPlan, a pure function of the run's seed
// and the fight's index, so that any slice of a run can be played anywhere and give the same
// fights), and what came of it (LabFightRecord, read back from the fight's `sim` log).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/lab_roster.hpp"

namespace gb {

// The weapon kinds of the "weapon hit:" log lines, in the CSV's column order.
inline constexpr std::array<const char*, 4> kLabWeaponKinds = {"crossbow", "glove", "mace", "flamethrower"};

struct LabFightPlan {
    int64_t index = 0;
    uint64_t seed = 0;           // the fight's own `sim --seed`
    int preset = -1;             // index into the roster's presets; -1: the level has none
    int opponent = -1;           // index into the roster's opponents; -1: the level has none
    float budgetMultiplier = 0;  // drawn within the level's range
};

// Fight `index` of the run seeded `runSeed`: its seed and budget multiplier drawn from both, the
// preset and opponent taken in turn, so that every preset meets every opponent equally often.
LabFightPlan PlanLabFight(uint64_t runSeed, int64_t index, const LabRoster& roster);

struct LabFightRecord {
    int64_t index = 0;
    uint64_t seed = 0;
    std::string preset = "-";
    std::string opponent = "-";
    int parts = 0;
    std::string build;           // the parts placed, in order, joined by '+'
    int spend = 0;
    int budget = 0;
    std::string outcome = "none";  // won, lost, timeout, error, none (the attempt ended without one)
    double duration = 0;           // seconds of game time from the fight press to the outcome
    std::array<double, kLabWeaponKinds.size()> damage{};  // dealt by the player's weapons, by kind
    double damageTaken = 0;        // dealt by the opponent's weapons
};

// Reads a finished `sim --autoplay` log of one attempt into the record's build, outcome,
// duration and damage; `frameSeconds` is the run's frame time.
void ReadFightLog(std::string_view log, double frameSeconds, LabFightRecord& record);

}  // namespace gb
