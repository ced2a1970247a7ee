/*
 * Turns fight records into CSV text and back, does the same for a run's description in JSON, and
 * condenses the records into a Markdown table. Writer and reader share LabCsvHeader and the fixed
 * column count, so the column order in WriteLabCsv, ReadRow and the header must change together.
 * LabSummary gathers records into one Cell per preset and opponent plus a total, and Row prints
 * each Cell with the interval from Wilson95.
 */
#include "app/lab_table.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

namespace gb {

namespace {

// Also the index of the first damage column in a split row; fields 0 to 9 are read one by one in
// ReadRow.
constexpr size_t kFixedColumns = 10;  // fight .. duration; the damage columns follow

// Damage and durations to two decimals, without trailing zeros: the same text for the same value
// wherever the row was written.
std::string Decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // The point stops the loop above, so zeros of the whole part survive: "100.00" becomes "100."
    // and then "100", while "12.50" becomes "12.5".
    if (s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and is stripped to "-0".
    return s == "-0" ? "0" : s;
}

// Record ids and part names are plain words; a field with a comma or quote is quoted anyway.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote inside the field is doubled, which SplitCsvLine undoes.
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::vector<std::string> SplitCsvLine(const std::string& line) {
    // Starting with one field makes n separating commas give n + 1 fields, so an empty last column
    // still counts.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // This test must come before the plain quote test, or a doubled quote would close the
        // field and open it again, losing the character. The line a,"b,c" splits into a and b,c.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
        else if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

template <class N>
bool ParseNumber(const std::string& text, N& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check refuses trailing characters: "12x" parses as 12 but stops before the x.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool IsOutcome(const std::string& text) {
    return text == "won" || text == "lost" || text == "timeout" || text == "error" || text == "none";
}

bool ReadRow(const std::vector<std::string>& f, LabFightRecord& r) {
    // The extra one is damage_taken, which follows the damage column of the last weapon kind. The
    // size is checked first because everything below indexes without looking.
    if (f.size() != kFixedColumns + kLabWeaponKinds.size() + 1) return false;
    bool ok = ParseNumber(f[0], r.index) && ParseNumber(f[1], r.seed) && ParseNumber(f[4], r.parts) &&
              ParseNumber(f[6], r.spend) && ParseNumber(f[7], r.budget) && IsOutcome(f[8]) &&
              ParseNumber(f[9], r.duration);
    r.preset = f[2];
    r.opponent = f[3];
    r.build = f[5];
    r.outcome = f[8];
    for (size_t k = 0; k < kLabWeaponKinds.size(); ++k) ok = ok && ParseNumber(f[kFixedColumns + k], r.damage[k]);
    // A false result can leave the record partly filled; ReadLabCsv drops it then.
    return ok && ParseNumber(f.back(), r.damageTaken);
}

struct Cell {
    int64_t fights = 0, won = 0, lost = 0, timeout = 0, error = 0, none = 0;
    double decidedSeconds = 0;

    void Add(const LabFightRecord& r) {
        ++fights;
        if (r.outcome == "won") ++won;
        else if (r.outcome == "lost") ++lost;
        else if (r.outcome == "timeout") ++timeout;
        else if (r.outcome == "error") ++error;
        else ++none;
        // Only decided fights add their length, so a timeout's duration doesn't stretch the mean
        // that Row prints.
        if (r.outcome == "won" || r.outcome == "lost") decidedSeconds += r.duration;
    }
};

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", share * 100);
    return text;
}

std::string Row(const std::string& preset, const std::string& opponent, const Cell& c) {
    std::ostringstream s;
    s << "| " << preset << " | " << opponent << " | " << c.fights << " | " << c.won << " | " << c.lost << " | "
      << c.timeout + c.error + c.none << " | ";
    // With no fights the share and Wilson95 would divide by zero; the total row meets this when
    // there are no records.
    if (c.fights == 0) {
        s << "- | - | - |\n";
        return s.str();
    }
    const WilsonInterval interval = Wilson95(c.won, c.fights);
    s << Percent(static_cast<double>(c.won) / static_cast<double>(c.fights)) << " | " << Percent(interval.low)
      << " - " << Percent(interval.high) << " | ";
    // Fights can exist without one being decided: three timeouts give a win rate of 0.0% but "-"
    // as the length.
    const int64_t decided = c.won + c.lost;
    s << (decided > 0 ? Decimal(c.decidedSeconds / static_cast<double>(decided)) : std::string("-")) << " |\n";
    return s.str();
}

}  // namespace

std::string LabCsvHeader() {
    std::string header = "fight,seed,preset,opponent,parts,build,spend,budget,outcome,duration";
    for (const char* kind : kLabWeaponKinds) header += std::string(",damage_") + kind;
    return header + ",damage_taken";
}

void WriteLabCsv(std::ostream& out, const std::vector<LabFightRecord>& rows) {
    out << LabCsvHeader() << '\n';
    for (const LabFightRecord& r : rows) {
        out << r.index << ',' << r.seed << ',' << CsvField(r.preset) << ',' << CsvField(r.opponent) << ',' << r.parts
            << ',' << CsvField(r.build) << ',' << r.spend << ',' << r.budget << ',' << r.outcome << ','
            << Decimal(r.duration);
        for (double d : r.damage) out << ',' << Decimal(d);
        out << ',' << Decimal(r.damageTaken) << '\n';
    }
}

bool ReadLabCsv(std::istream& in, std::vector<LabFightRecord>& rows, std::string& problem) {
    std::string line;
    // The header must match exactly, so a file written with other weapon kinds is refused here
    // rather than read into the wrong columns.
    if (!std::getline(in, line) || line != LabCsvHeader()) {
        problem = "line 1: expected the header '" + LabCsvHeader() + "'";
        return false;
    }
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        LabFightRecord r;
        if (!ReadRow(SplitCsvLine(line), r)) {
            problem = "line " + std::to_string(number) + ": not a row of the lab's columns";
            return false;
        }
        // Rows are appended to what the caller passed in, and those read before a bad line stay
        // there.
        rows.push_back(std::move(r));
    }
    return true;
}

std::string LabRunInfoJson(const LabRunInfo& info) {
    const nlohmann::json json = {{"scene", info.scene},   {"level_hash", info.levelHash}, {"seed", info.seed},
                                 {"fights", info.fights}, {"shard", info.shard},          {"shards", info.shards},
                                 {"presets", info.presets}, {"opponents", info.opponents}};
    return json.dump(1) + "\n";
}

bool ReadLabRunInfo(const std::string& text, LabRunInfo& info, std::string& problem) {
    // With exceptions turned off, bad JSON gives a discarded value; the first at() below then
    // throws and lands in the same handler as a missing key or a wrong type.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    try {
        info.scene = json.at("scene").get<std::string>();
        info.levelHash = json.at("level_hash").get<std::string>();
        info.seed = json.at("seed").get<uint64_t>();
        info.fights = json.at("fights").get<int64_t>();
        info.shard = json.at("shard").get<int>();
        info.shards = json.at("shards").get<int>();
        info.presets = json.at("presets").get<std::vector<std::string>>();
        info.opponents = json.at("opponents").get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception&) {
        problem = "not a run description of the lab";
        return false;
    }
    return true;
}

WilsonInterval Wilson95(int64_t wins, int64_t n) {
    constexpr double z = 1.959963984540054;
    const double nd = static_cast<double>(n);
    const double p = static_cast<double>(wins) / nd;
    const double denominator = 1 + z * z / nd;
    // The centre is pulled from the plain share towards one half, more strongly for small n. With
    // 5 wins in 10 it stays 0.5 and half is about 0.263, giving 0.237 to 0.763; with 0 wins in 10
    // the interval is 0 to about 0.28.
    const double centre = (p + z * z / (2 * nd)) / denominator;
    const double half = z * std::sqrt(p * (1 - p) / nd + z * z / (4 * nd * nd)) / denominator;
    // The bounds touch 0 or 1 when no fight or every fight is won, and rounding could carry them
    // just past.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::string LabSummary(const LabRunInfo& info, const std::vector<LabFightRecord>& rows) {
    std::map<std::pair<std::string, std::string>, Cell> cells;
    Cell all;
    for (const LabFightRecord& r : rows) {
        // Each record is counted twice, in its own cell and in the total.
        cells[{r.preset, r.opponent}].Add(r);
        all.Add(r);
    }
    std::ostringstream s;
    s << "# Balance lab: " << info.scene << ", seed " << info.seed << ", " << rows.size() << " of " << info.fights
      << " fights";
    if (info.shards > 1) s << " (shard " << info.shard << "/" << info.shards << ")";
    s << "\n\nWin rate of the player per preset and opponent, with its Wilson 95% interval; other: timed out, "
         "failed or ended without an outcome; length: mean seconds from the fight press to the outcome of the "
         "won and lost fights.\n\n"
      << "| preset | opponent | fights | won | lost | other | win rate | 95% interval | length (s) |\n"
      << "|---|---|---|---|---|---|---|---|---|\n";
    // The description sets the row order, not the map's sorting. A pair without fights is left
    // out, and a record whose pair the description doesn't list shows up only in the total.
    for (const std::string& preset : info.presets)
        for (const std::string& opponent : info.opponents) {
            const auto cell = cells.find({preset, opponent});
            if (cell != cells.end()) s << Row(preset, opponent, cell->second);
        }
    s << Row("all", "all", all);
    return s.str();
}

}  // namespace gb
