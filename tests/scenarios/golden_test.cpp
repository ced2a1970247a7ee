// Golden hashes of whole-level runs. Each scenario here is played once through `gridbrawl sim`
// with every input pinned below, and the hashes of its dump and its log are compared with the
// ones recorded beside the scenario (<name>.golden). The determinism tests compare a run with a
// run; this catches a change that alters every run alike. A change meant to alter behaviour
// re-records the files with tools/record-golden, which runs this test with GB_RECORD_GOLDEN=1.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/named_case.hpp"
#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kScenarios = fs::path(GB_SOURCE_DIR) / "tests" / "scenarios";
constexpr const char* kRecordCommand = "tools/record-golden";

// What a run depends on besides the code: the level (<name>.json), the input script
// (<name>.input), the seed, the number of frames and the store's first values. The frame time
// and the screen are the same for every run and written out, so that a changed default shows
// up as a changed hash only where it changes what the game does.
struct GoldenRun : NamedCase {  // the name is the scenario's file name without .json
    const char* seed;
    const char* frames;
    std::vector<std::string> store;  // KEY=VALUE, written before the first scene
};

const std::vector<std::string> kFixed = {"--dt", "0.0166666675", "--screen", "1080x1920"};

std::vector<std::string> SimArguments(const GoldenRun& run, const fs::path& scenarios) {
    std::vector<std::string> args = {"--level",  (scenarios / (std::string(run.name) + ".json")).string(),
                                     "--input",  (scenarios / (std::string(run.name) + ".input")).string(),
                                     "--seed",   run.seed,
                                     "--frames", run.frames};
    args.insert(args.end(), kFixed.begin(), kFixed.end());
    for (const auto& s : run.store) args.insert(args.end(), {"--store", s});
    return args;
}

// The run as the golden file states it: no machine's paths, only what a reader needs.
std::string RunLine(const GoldenRun& run) {
    std::string line = "gridbrawl sim";
    for (const auto& arg : SimArguments(run, "")) line += " " + arg;
    return line + " --dump FILE";
}

// FNV-1a, 64 bits: simple, stable across platforms and versions, and enough to tell two
// outputs apart.
uint64_t Fnv1a64(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Level-data warnings name the level file by the path it was given; the hash must not depend on
// where the checkout lies, so the scenarios folder is cut from the text before hashing.
std::string WithoutFolder(std::string text, const fs::path& folder) {
    const std::string prefix = folder.string() + "/";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) text.erase(at, prefix.size());
    return text;
}

struct Hashes {
    std::string dump;
    std::string log;
};

// Reads "dump <hex>" and "log <hex>"; "#" lines are comments. A missing file gives empty hashes.
Hashes ReadGolden(const fs::path& file) {
    Hashes h;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        if (key == "dump") h.dump = value;
        if (key == "log") h.log = value;
    }
    return h;
}

void WriteGolden(const fs::path& file, const GoldenRun& run, const Hashes& h) {
    std::ofstream out(file, std::ios::trunc);
    out << "# Written by " << kRecordCommand << ": FNV-1a 64 hashes of the dump after the last frame and of\n"
        << "# the log (stdout) of this run, pinned in tests/scenarios/golden_test.cpp:\n"
        << "# " << RunLine(run) << "\n"
        << "dump " << h.dump << "\n"
        << "log " << h.log << "\n";
}

bool Recording() {
    const char* value = std::getenv("GB_RECORD_GOLDEN");
    return value && *value && std::string(value) != "0";
}

class ScenarioGolden : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(ScenarioGolden, DumpAndLogHashAsRecorded) {
    const GoldenRun& run = GetParam();
    TempDir dir;
    const long lastFrame = std::stol(run.frames) - 1;
    const SimRun sim = RunSim(dir, SimArguments(run, kScenarios), lastFrame);
    ASSERT_EQ(sim.result.status, 0) << RunLine(run) << " failed:\n" << sim.err;
    ASSERT_FALSE(sim.dumpText.empty()) << RunLine(run) << " wrote no dump";
    const Hashes actual{Hex(Fnv1a64(WithoutFolder(sim.dumpText, kScenarios))),
                        Hex(Fnv1a64(WithoutFolder(sim.result.out, kScenarios)))};

    const fs::path golden = kScenarios / (std::string(run.name) + ".golden");
    if (Recording()) {
        WriteGolden(golden, run, actual);
        std::printf("recorded %s: dump %s, log %s\n", golden.string().c_str(), actual.dump.c_str(),
                    actual.log.c_str());
        return;
    }
    const Hashes expected = ReadGolden(golden);
    const auto shown = [](const std::string& h) { return h.empty() ? std::string("(none recorded)") : h; };
    if (expected.dump == actual.dump && expected.log == actual.log) return;
    ADD_FAILURE() << "tests/scenarios/" << golden.filename().string() << " does not match this run:\n"
        << "  " << RunLine(run) << "\n"
        << "  dump  expected " << shown(expected.dump) << "  actual " << actual.dump << "\n"
        << "  log   expected " << shown(expected.log) << "  actual " << actual.log << "\n"
        << "If the change is meant to alter behaviour, re-record every golden hash and commit them:\n"
        << "  " << kRecordCommand << "\n"
        << "If it is not, the change altered what the game does: run the line above (from tests/scenarios)\n"
        << "here and on the last commit whose hashes match, and compare the logs and the dumps.";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioGolden,
                         ::testing::Values(GoldenRun{"editor_build", "1", "45", {}},
                                           GoldenRun{"level_flow", "1", "300", {"CurrentLevel=7", "Coins=30"}},
                                           GoldenRun{"sim_basic", "7", "60", {"CurrentLevel=7", "Volume=0.5"}},
                                           GoldenRun{"ui_drag", "1", "60", {}}),
                         CaseName);

}  // namespace
}  // namespace gb::testing
