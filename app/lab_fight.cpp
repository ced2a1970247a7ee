/*
 * Decides what a fight is to be and reads back what came of it. The plan is computed from seed,
 * index and roster with no state kept between calls, so fights can be planned in any order and in
 * any process. The log is read line by line: each line is split into frame and text, the start of
 * the text picks the reader, and numbers are found by the words before them. The log's wording is
 * therefore a contract with the code that prints it.
 */
#include "app/lab_fight.hpp"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace gb {

namespace {

// Each step can be undone (a wrapping addition, xor-shifts, products with odd numbers), so
// different inputs give different outputs.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// "<frame> <LEVEL> <text>": the frame and the text, or nothing for a line of another shape.
struct LogLineView {
    int64_t frame = 0;
    std::string_view text;
};

// "120 INFO PLAYER WON" gives frame 120 and text "PLAYER WON"; the level word is skipped unread. A
// line without a leading number, or with nothing after its level, gives nothing.
std::optional<LogLineView> SplitLine(std::string_view line) {
    LogLineView view;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), view.frame);
    if (ec != std::errc() || end == line.data()) return std::nullopt;
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    const size_t level = line.find_first_not_of(' ');
    if (level == std::string_view::npos) return std::nullopt;
    const size_t space = line.find(' ', level);
    if (space == std::string_view::npos) return std::nullopt;
    view.text = line.substr(space + 1);
    return view;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number after `key` in `text` ("spend $140 of $189": key "$" gives 140), or 0.
double NumberAfter(std::string_view text, std::string_view key, size_t from = 0) {
    const size_t at = text.find(key, from);
    if (at == std::string_view::npos) return 0;
    // strtod needs a terminated string, which a string_view does not promise, hence the copy. Text
    // that is no number gives 0, as a missing key does.
    const std::string rest(text.substr(at + key.size()));
    return std::strtod(rest.c_str(), nullptr);
}

// "weapon hit: kind=<kind> side=<side> target=<name> damage=<number>"
void ReadWeaponHit(std::string_view text, LabFightRecord& record) {
    const double damage = NumberAfter(text, " damage=");
    // The opponent's hits go into one sum and return before the split by kind; hits of any other
    // side count as the player's. A kind not in kLabWeaponKinds adds to no column.
    if (text.find(" side=opponent ") != std::string_view::npos) {
        record.damageTaken += damage;
        return;
    }
    for (size_t k = 0; k < kLabWeaponKinds.size(); ++k)
        if (text.find(std::string("kind=") + kLabWeaponKinds[k] + " ") != std::string_view::npos)
            record.damage[k] += damage;
}

// "autoplay: built 4 parts, spend $140 of $189"
void ReadBuilt(std::string_view text, LabFightRecord& record) {
    record.parts = static_cast<int>(NumberAfter(text, "built "));
    record.spend = static_cast<int>(NumberAfter(text, "spend $"));
    record.budget = static_cast<int>(NumberAfter(text, " of $"));
}

}  // namespace

LabFightPlan PlanLabFight(uint64_t runSeed, int64_t index, const LabRoster& roster) {
    LabFightPlan plan;
    plan.index = index;
    // The run's seed is mixed before the index is added in; with a plain xor, seed 1 with index 0
    // and seed 0 with index 1 would give the same fight seed.
    const uint64_t mixed = SplitMix(SplitMix(runSeed) ^ static_cast<uint64_t>(index));
    // The seed as a whole number of 53 bits, so that every tool reading the CSV holds it exactly.
    plan.seed = mixed >> 11;
    const auto presets = static_cast<int64_t>(roster.presets.size());
    const auto opponents = static_cast<int64_t>(roster.opponents.size());
    const int64_t presetTurns = presets > 0 ? presets : 1;
    // The preset changes with each fight, the opponent after each full round of presets. With 2
    // presets and 3 opponents, fights 0 to 5 meet as 0-0, 1-0, 0-1, 1-1, 0-2, 1-2, and fight 6
    // starts over.
    if (presets > 0) plan.preset = static_cast<int>(index % presets);
    if (opponents > 0) plan.opponent = static_cast<int>((index / presetTurns) % opponents);
    // 53 bits over 2^53 give a number from 0 up to but not including 1. It is mixed once more so
    // that the multiplier is not just the fight's seed rescaled. A range of 0.5 to 1.5 with unit
    // 0.25 gives 0.75.
    const double unit = static_cast<double>(SplitMix(mixed) >> 11) / static_cast<double>(1ull << 53);
    plan.budgetMultiplier = static_cast<float>(roster.minBudgetMultiplier +
                                               (roster.maxBudgetMultiplier - roster.minBudgetMultiplier) * unit);
    return plan;
}

void ReadFightLog(std::string_view log, double frameSeconds, LabFightRecord& record) {
    std::optional<int64_t> fightFrame, outcomeFrame;
    bool timedOut = false;
    while (!log.empty()) {
        const size_t end = log.find('\n');
        const std::string_view line = log.substr(0, end);
        // A last line without a newline is taken whole and empties the view, which ends the loop.
        log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
        const auto view = SplitLine(line);
        if (!view) continue;
        const std::string_view text = view->text;
        if (StartsWith(text, "weapon hit: ")) {
            ReadWeaponHit(text, record);
        } else if (StartsWith(text, "autoplay: ")) {
            const std::string_view said = text.substr(10);
            const size_t placed = said.find(" placed; spend $");
            // Parts placed after the outcome belong to no fight of this record and are left out of
            // the build.
            if (placed != std::string_view::npos && !outcomeFrame)
                record.build += (record.build.empty() ? "" : "+") + std::string(said.substr(0, placed));
            else if (StartsWith(said, "built ")) ReadBuilt(said, record);
            else if (StartsWith(said, "press FIGHT") && !fightFrame) fightFrame = view->frame;
            else if (said.find(" over: timed out") != std::string_view::npos) timedOut = true;
        } else if (!outcomeFrame && (text == "PLAYER WON" || text == "TRACKING LEVEL COMPLETED")) {
            // The first of the two decides: a core destroyed, or the end point reached.
            record.outcome = "won";
            outcomeFrame = view->frame;
        } else if (!outcomeFrame && (text == "PLAYER LOST" || text == "TRACKING LEVEL FAILED")) {
            record.outcome = "lost";
            outcomeFrame = view->frame;
        }
    }
    // The bot's timeout counts only if no win or loss was logged.
    if (!outcomeFrame && timedOut) record.outcome = "timeout";
    // Without both frames the duration stays 0. Pressed at frame 300 and decided at 1500, with
    // 0.02 s a frame, it is 24 s.
    if (outcomeFrame && fightFrame)
        record.duration = static_cast<double>(*outcomeFrame - *fightFrame) * frameSeconds;
}

}  // namespace gb
