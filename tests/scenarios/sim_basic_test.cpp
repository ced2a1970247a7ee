// Whole runs of a small level through `gridbrawl sim`: the log, the dump and the settings store
// as a tester sees them, and the same run twice giving the same bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/named_case.hpp"
#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/tests/scenarios/sim_basic.json";
const std::string kInput = std::string(GB_SOURCE_DIR) + "/tests/scenarios/sim_basic.input";

// Plays 60 frames but dumps after frame 40, so the dump tests look at the middle of the run while
// the log covers all of it. RunSim puts `tag` into the names of the data directory, the dump and
// the stderr file, so calls sharing one `dir` need different tags.
SimRun RunBasic(const TempDir& dir, const std::string& seed, const std::string& tag) {
    return RunSim(dir,
                  {"--level", kLevel, "--frames", "60", "--seed", seed, "--input", kInput, "--store", "CurrentLevel=7",
                   "--store", "Volume=0.5"},
                  40, tag);
}

// Unlike SimRun::Object it reports no failure when the path is absent, so the caller must check
// for null. The pointer leads into `dump` and dies with it; when several objects share a path, the
// first one is returned.
const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

TEST(SimBasic, LogShowsSceneLoadPointerAndTracesByFrame) {
    TempDir dir;
    const SimRun run = RunBasic(dir, "7", "a");
    ASSERT_EQ(run.result.status, 0) << run.err;
    const auto& lines = run.lines;
    // Must stop the test here: front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0 INFO scene loaded: sim_basic");
    // The input script's press and release reach the game in their own frames.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "10 INFO probe: pointer down at (100.0, 200.0)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "30 INFO probe: pointer up at (300.0, 400.0)"), lines.end());
    // Crates appear every 0.25 s (frames 15, 30, 45, ...); each traces from its first frame on.
    int crateLines = 0;
    // Asks for one line from each of the crates made at frames 15, 30 and 45; the count is a lower
    // bound because a crate may trace more than once.
    for (const auto& l : lines) crateLines += l.find(" INFO crate: Crate/Lid at (") != std::string::npos;
    EXPECT_GE(crateLines, 3);
    // The inactive object never traces.
    EXPECT_EQ(run.result.out.find("hidden"), std::string::npos);
}

TEST(SimBasic, DumpShowsHierarchyFieldsAndRemappedReferences) {
    TempDir dir;
    const SimRun run = RunBasic(dir, "7", "a");
    ASSERT_EQ(run.result.status, 0) << run.err;
    const auto& dump = run.dump;
    EXPECT_EQ(dump["frame"], 40);
    const auto* spawner = FindObject(dump, "Spawner");
    const auto* probe = FindObject(dump, "Spawner/Probe");
    const auto* hidden = FindObject(dump, "Hidden");
    // ASSERT rather than EXPECT, since the pointers are dereferenced from here on.
    ASSERT_TRUE(spawner && probe && hidden);
    EXPECT_EQ((*spawner)["tag"], "Respawn");
    EXPECT_EQ((*spawner)["layer"], 3);
    // Probe sits 1 forward of a spawner turned 90 degrees about y: world (2, 2, 0).
    EXPECT_NEAR((*probe)["position"][0].get<double>(), 2.0, 1e-5);
    // Turning the local offset (0, 0, 1) by 90 degrees about y gives (1, 0, 0), so the whole step
    // shows up in x. The tolerance takes up the rounding of the rotation; the local position below
    // goes through no rotation and is compared exactly.
    EXPECT_NEAR((*probe)["position"][2].get<double>(), 0.0, 1e-5);
    EXPECT_EQ((*probe)["localPosition"], nlohmann::json::array({0.0, 0.0, 1.0}));
    // A reference is dumped as "object:" and the target's uid, so the expected text is built from
    // the uid in this same dump instead of a fixed number.
    EXPECT_EQ((*probe)["components"][0]["fields"]["follow"], "object:" + std::to_string((*spawner)["uid"].get<int>()));
    EXPECT_EQ((*hidden)["active"], false);
    // By frame 40 two crates were made (frames 15 and 30) and none has reached its 0.6 s lifetime.
    const auto& spawnerFields = (*spawner)["components"][0]["fields"];
    // The third crate is due at frame 45. The first, made at 0.25 s, would live until 0.85 s,
    // which is frame 51.
    EXPECT_EQ(spawnerFields["m_spawned"], 2);
    EXPECT_EQ(spawnerFields["template"], "template:crate");
    int crates = 0;
    for (const auto& o : dump["objects"]) {
        // Both crates have the path "Crate", so FindObject would give only the first; their lids
        // have a longer path and are skipped here.
        if (o["path"] != "Crate") continue;
        ++crates;
        // Each crate's trace follows its own new lid, not the template's.
        const auto* lid = &o;
        // `lid` starts out as the crate itself to mean "not found", which the ASSERT_NE below
        // catches. contains() has to come first, because reading an absent key of a const json
        // object is undefined.
        for (const auto& other : dump["objects"])
            if (other.contains("parent") && other["parent"] == o["uid"]) lid = &other;
        ASSERT_NE(lid, &o);
        EXPECT_EQ(o["components"][0]["fields"]["follow"], "object:" + std::to_string((*lid)["uid"].get<int>()));
    }
    EXPECT_EQ(crates, 2);
}

TEST(SimBasic, StoreSeedsAreWrittenBeforeTheRunAndReadableAfter) {
    TempDir dir;
    const SimRun run = RunBasic(dir, "7", "a");
    ASSERT_EQ(run.result.status, 0) << run.err;
    // A second process reads the store from disk. "data-a" is the directory RunSim derives from
    // the tag "a".
    const auto listed = RunGridbrawl({"store", "--data-dir", (dir / "data-a").string(), "list"});
    ASSERT_EQ(listed.status, 0);
    // The listing shows that the seeds got a type from their text: 7 became an int, 0.5 a float.
    EXPECT_NE(listed.out.find("CurrentLevel int 7"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Volume float 0.5"), std::string::npos) << listed.out;
}

TEST(SimBasic, SameLevelSeedAndInputGiveByteIdenticalRuns) {
    TempDir dir;
    const SimRun first = RunBasic(dir, "7", "a");
    // The new tag gives this run a data directory of its own, so it does not start from the store
    // the first run left.
    const SimRun second = RunBasic(dir, "7", "b");
    ASSERT_EQ(first.result.status, 0) << first.err;
    ASSERT_EQ(second.result.status, 0) << second.err;
    EXPECT_EQ(first.result.out, second.result.out);
    // Compares the raw text, as parsed JSON would hide differences in key order or number format.
    EXPECT_EQ(first.dumpText, second.dumpText);
    // The seed matters: the crates' random offsets move with it.
    const SimRun other = RunBasic(dir, "8", "c");
    // Without this check a failed run with an empty dump would pass the inequality below.
    ASSERT_EQ(other.result.status, 0);
    EXPECT_NE(first.dumpText, other.dumpText);
}

struct BadArgsCase : gb::testing::NamedCase {
    // The words after "sim".
    std::vector<std::string> args;
    // A fragment that stderr must contain, not the whole line.
    const char* message;
};

class SimBadArguments : public ::testing::TestWithParam<BadArgsCase> {};

TEST_P(SimBadArguments, ExitTwoWithOneLineNamingTheArgument) {
    TempDir dir;
    const auto errFile = (dir / "err.txt").string();
    std::vector<std::string> args = {"sim"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // Calls RunGridbrawl directly because RunSim appends --data-dir: in the MissingValue case
    // "--level" has to stay the last word.
    const auto result = RunGridbrawl(args, errFile);
    EXPECT_EQ(result.status, 2);
    const std::string err = ReadBytes(errFile);
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimBadArguments,
    ::testing::Values(BadArgsCase{"Unknown", {"--level", kLevel, "--bogus"}, "unknown argument '--bogus'"},
                      BadArgsCase{"NoLevel", {"--frames", "3"}, "'--level FILE' is required"},
                      BadArgsCase{"BadFrames", {"--level", kLevel, "--frames", "x"}, "'--frames x'"},
                      BadArgsCase{"BadScreen", {"--level", kLevel, "--screen", "10by20"}, "'--screen 10by20'"},
                      BadArgsCase{"MissingValue", {"--level"}, "'--level' needs a value"},
                      BadArgsCase{"BothLengths", {"--level", kLevel, "--frames", "3", "--seconds", "1"}, "exclude"},
                      BadArgsCase{"BadStore", {"--level", kLevel, "--store", "Coins"}, "'--store Coins'"},
                      BadArgsCase{"MissingLevelFile", {"--level", "/nonexistent/level.json"}, "cannot read"}),
    gb::testing::CaseName);

TEST(SimHelp, EveryCommandAnswersHelpWithStatusZero) {
    for (const char* command : {"sim", "check", "store", "play"}) {
        // stderr goes to /dev/null by default, so the usage text has to arrive on stdout to be
        // found.
        const auto result = RunGridbrawl({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("usage: gridbrawl"), std::string::npos) << command;
    }
}

TEST(Check, ReportsEachFileOkOrItsErrors) {
    TempDir dir;
    // Well-formed JSON with a number where a string belongs, so the error can name the exact place
    // in the document.
    WriteBytes(dir / "bad.json", R"({"format": 1, "scene": "x", "objects": [{"name": 5}]})");
    const auto errFile = (dir / "err.txt").string();
    const auto result = RunGridbrawl({"check", kLevel, (dir / "bad.json").string()}, errFile);
    // One bad file sets the status of the whole call, though the good file before it is still
    // reported as ok.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find(kLevel + ": ok"), std::string::npos);
    EXPECT_NE(ReadBytes(errFile).find("bad.json: $.objects[0].name: expected a string, got 5"), std::string::npos)
        << ReadBytes(errFile);
}

}  // namespace
}  // namespace gb::testing
