// `sim --record` and `sim --replay`: a recorded run played again gives the same state hashes line
// for line, whoever moved the pointer; a replay that leaves its recording says from which second
// and which frame to dump; a changed level is reported; a damaged file is refused with a clear
// message and exit 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "app/replay_file.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kScenarios = fs::path(GB_SOURCE_DIR) / "tests" / "scenarios";
// Kept as a string because it goes straight into argument lists; the fixture below turns it back
// into a path to find the folders around it.
const std::string kArena = (fs::path(GB_SOURCE_DIR) / "content" / "levels" / "arena.json").string();

// Keeps whole lines, not just the hash, so comparing two results also compares the frame number
// each line starts with. The order of the output is kept, and output without hash lines gives an
// empty vector.
std::vector<std::string> HashLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find(" INFO state hash ") != std::string::npos) out.push_back(l);
    return out;
}

// What one replay left behind, gathered so that a test can check exit status, hashes and error
// text without running it again.
struct Replayed {
    CommandResult result;
    std::vector<std::string> hashes;
    std::string err;
    std::string dump;
};

// Plays `file` with `extra` appended to the arguments. Unless `extra` says otherwise, the command
// line names only the recording, so level, seed, screen and frame time must come from the file.
// The error text is read into the result before returning, because the next call with the same
// `dir` uses the same error file.
Replayed ReplayRun(const TempDir& dir, const fs::path& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"sim", "--replay", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto errFile = (dir / "replay-err.txt").string();
    Replayed r;
    r.result = RunGridbrawl(args, errFile);
    r.hashes = HashLines(SplitLines(r.result.out));
    r.err = ReadBytes(errFile);
    return r;
}

// One recorded run: the sim arguments besides --record, and a frame to dump after, if any.
struct RecordCase : NamedCase {
    std::vector<std::string> args;
    std::optional<long> dumpFrame;
};

// Each parameter is one full round: record, replay, compare.
class RecordThenReplay : public ::testing::TestWithParam<RecordCase> {};

// Records a run with the case's arguments, then replays the file without them and compares the
// hash lines. Where the case names a dump frame, both runs dump that frame and the two texts must
// match too.
TEST_P(RecordThenReplay, GivesTheSameHashesLineForLine) {
    TempDir dir;
    const fs::path file = dir / "run.replay";
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--record", file.string()});
    const SimRun recorded = RunSim(dir, args, GetParam().dumpFrame, "recorded");
    ASSERT_EQ(recorded.result.status, 0) << recorded.err;
    const auto hashes = HashLines(recorded.lines);
    // Guards the comparison below: two runs that printed no hashes would compare equal and prove
    // nothing.
    ASSERT_GE(hashes.size(), 2u) << "a hash every second and at the end";

    std::vector<std::string> extra;
    const fs::path replayDump = dir / "replay-dump.json";
    // Without a dump frame `extra` stays empty and the replay gets no dump options.
    if (GetParam().dumpFrame)
        extra = {"--dump", replayDump.string(), "--dump-frame", std::to_string(*GetParam().dumpFrame)};
    const Replayed replayed = ReplayRun(dir, file, extra);
    EXPECT_EQ(replayed.result.status, 0) << replayed.err;
    EXPECT_EQ(replayed.hashes, hashes);
    if (GetParam().dumpFrame) {
        // Checked first because two empty dumps would also be equal.
        EXPECT_FALSE(recorded.dumpText.empty());
        EXPECT_EQ(ReadBytes(replayDump), recorded.dumpText) << "the dump of the same frame is the same state";
    }
}

// The last field of each case is the dump frame, with {} for none; 120 and 400 lie inside their
// runs of 300 and 900 frames. Settings such as --store, --dt and --screen are given to the
// recording run only, so the hashes agree only if the file carried them over.
INSTANTIATE_TEST_SUITE_P(
    Runs, RecordThenReplay,
    ::testing::Values(
        RecordCase{{"InputScript"},
                   {"--level", (kScenarios / "ui_drag.json").string(), "--input", (kScenarios / "ui_drag.input").string(),
                    "--frames", "150"},
                   {}},
        RecordCase{{"InputScriptWithDumpAndStore"},
                   {"--level", (kScenarios / "level_flow.json").string(), "--input",
                    (kScenarios / "level_flow.input").string(), "--frames", "300", "--store", "CurrentLevel=7", "--store",
                    "Coins=30"},
                   120},
        RecordCase{{"AutoplayFight"}, {"--level", kArena, "--autoplay", "--seed", "3", "--quiet"}, {}},
        // Seed 3 alone draws the first opponent: the replay must force the recorded one again.
        RecordCase{{"AutoplayAgainstAForcedOpponent"},
                   {"--level", kArena, "--autoplay", "--seed", "3", "--opponent", "2", "--quiet"},
                   {}},
        // The fight button of this level does nothing: the bot's attempts end in reloads it asks for.
        RecordCase{{"AutoplayThroughReloads"},
                   {"--level", (kScenarios / "sim_basic.json").string(), "--autoplay", "--attempts", "3", "--seed", "5"},
                   {}},
        RecordCase{{"AutoplayWithDump"},
                   {"--level", kArena, "--autoplay", "--seed", "11", "--frames", "900", "--dt", "0.02",
                    "--screen", "720x1280"},
                   400}),
    CaseName);

// A recording of an autoplay fight, whose state hashes tell a moved event apart.
class ReplayedRecording : public ::testing::Test {
protected:
    // Makes a fresh recording for each test. A failed assertion here keeps the test body from
    // running, so the tests can rely on `hashes` and `text` being filled.
    void SetUp() override {
        const SimRun run = RunSim(dir, {"--level", level.string(), "--autoplay", "--seed", "3", "--quiet", "--record",
                                        file.string()});
        ASSERT_EQ(run.result.status, 0) << run.err;
        hashes = HashLines(run.lines);
        text = ReadBytes(file);
    }

    // Must stay ahead of `file`, whose initialiser uses it: members are initialised in the order
    // they are declared.
    TempDir dir;
    fs::path level = kArena;
    fs::path file = dir / "run.replay";
    // The hash lines printed while recording, which the tests compare replays against.
    std::vector<std::string> hashes;
    // The recording as written to disk; a test that alters it works on a copy.
    std::string text;
};

// Reads the number before the first space, so it serves both event lines of a recording and hash
// lines of the output: "10 down 252 960" gives 10. The line must begin with a number, or std::stol
// throws.
long FrameOfLine(const std::string& line) { return std::stol(line.substr(0, line.find(' '))); }

// Moves the longest drag (the bot's drive: its press, moves and release) earlier, halfway into
// the room before the event ahead of it, so that the events stay in frame order. A press alone
// moves nothing: the drive reads how far the pointer has travelled, so the whole drag shifts.
// Returns the press's new frame.
long MoveOneEvent(std::string& text) {
    // Works on the split lines and writes `text` back only at the end, so a return of -1 leaves it
    // untouched.
    std::vector<std::string> lines = SplitLines(text);
    // Positions in `lines` of the input events. Header lines begin with a word and are passed
    // over; hash lines are left out so that the recorded hashes stay as they were.
    std::vector<size_t> events;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty() && std::isdigit(static_cast<unsigned char>(lines[i][0])) &&
            lines[i].find(" hash ") == std::string::npos)
            events.push_back(i);
    // `drive` is a position in `events`, not in `lines`, and means something only once `longest`
    // is above 0.
    size_t drive = 0, longest = 0;
    // Starts at 1 because the gap is measured from the event ahead of the press, so a drag that
    // opens the recording is never chosen.
    for (size_t k = 1; k < events.size(); ++k) {
        if (lines[events[k]].find(" down ") == std::string::npos) continue;
        size_t moves = 0;
        while (k + moves + 1 < events.size() && lines[events[k + moves + 1]].find(" move ") != std::string::npos) ++moves;
        // Strictly greater, so the first of equally long drags wins and a press without moves is
        // never taken.
        if (moves > longest) longest = moves, drive = k;
    }
    if (longest == 0) return -1;
    const long before = FrameOfLine(lines[events[drive - 1]]), from = FrameOfLine(lines[events[drive]]);
    // With a gap below 2 the halved shift would be 0 and nothing would move.
    if (from - before < 2) return -1;
    // For example, with the event ahead at frame 100 and the press at 111 the shift is 5: the
    // press lands on 106, still after 100, and the rest of the drag keeps its spacing. Events
    // after the drag stay put, so the order holds there as well.
    const long shift = (from - before) / 2;
    const size_t last = std::min(drive + longest + 1, events.size() - 1);  // the release, when there is one
    for (size_t k = drive; k <= last; ++k) {
        std::string& line = lines[events[k]];
        // The tail is taken from the space onward, so only the number changes: with a shift of 5,
        // "111 down 252 960" becomes "106 down 252 960".
        line = std::to_string(FrameOfLine(line) - shift) + line.substr(line.find(' '));
    }
    text.clear();
    for (const auto& l : lines) text += l + "\n";
    return from - shift;
}

// Finds the first differing hash line on its own, by comparing the output of both runs, and then
// expects the error text to name the same frame and second.
TEST_F(ReplayedRecording, MovedEventIsReportedAtTheFirstDifferingSecond) {
    std::string doctored = text;
    const long movedTo = MoveOneEvent(doctored);
    // -1 means no drag could be moved; the recording is printed to show why.
    ASSERT_GE(movedTo, 0) << text;
    const fs::path doctoredFile = dir / "doctored.replay";
    WriteBytes(doctoredFile, doctored);

    const Replayed replayed = ReplayRun(dir, doctoredFile);
    EXPECT_EQ(replayed.result.status, 1) << "a diverged replay fails";
    // Where the doctored run's hashes first leave the recorded ones.
    ASSERT_EQ(replayed.hashes.size(), hashes.size());
    // This form of std::mismatch reads as many elements from the second range as the first has,
    // which is why the sizes are asserted equal beforehand.
    const auto differs = std::mismatch(hashes.begin(), hashes.end(), replayed.hashes.begin());
    ASSERT_NE(differs.first, hashes.end()) << "moving the event changes the fight";
    // Safe to dereference only after the assertion above has ruled out the end.
    const long frame = FrameOfLine(*differs.first);
    EXPECT_GE(frame, movedTo) << "before the moved event the runs are one";
    // Frames count from 0, so the hash that closes a second sits on its last frame: frame 179
    // gives 180 / 60 = 3. A last hash in mid-second rounds down, as frame 200 gives 201 / 60 = 3.
    const long second = (frame + 1) / 60;
    EXPECT_NE(replayed.err.find("differs from the recording from second " + std::to_string(second) + " (frame " +
                                std::to_string(frame) + ")"),
              std::string::npos)
        << replayed.err;
    EXPECT_NE(replayed.err.find("--dump-frame " + std::to_string(frame)), std::string::npos) << replayed.err;

    // The suggested dump works on the diverged replay and shows that frame.
    const fs::path dump = dir / "state.json";
    const Replayed looked = ReplayRun(dir, doctoredFile, {"--dump", dump.string(), "--dump-frame", std::to_string(frame)});
    // Asking for a dump does not hide the divergence: the status is still 1.
    EXPECT_EQ(looked.result.status, 1);
    // With false as the last argument a parse error does not throw but gives a discarded value,
    // which the is_object check then catches.
    const auto state = nlohmann::json::parse(ReadBytes(dump), nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["frame"], frame);
}

TEST_F(ReplayedRecording, ChangedLevelIsReported) {
    // The level moved (its pictures along, beside it as in the tree) and gained a byte that
    // changes nothing it does: reported, and still the same run.
    fs::create_directories(dir / "levels");
    // Two parents up from the level is the folder that holds both levels and sprites; the link
    // gives the moved level the same neighbour.
    fs::create_directory_symlink(level.parent_path().parent_path() / "sprites", dir / "sprites");
    const fs::path moved = dir / "levels" / "moved.json";
    // A trailing newline changes the file's bytes but not the JSON they hold, so the level's hash
    // differs while the fight does not.
    WriteBytes(moved, ReadBytes(level) + "\n");
    const Replayed replayed = ReplayRun(dir, file, {"--level", moved.string()});
    EXPECT_NE(replayed.err.find("has changed since the recording"), std::string::npos) << replayed.err;
    EXPECT_EQ(replayed.hashes, hashes);
    // A changed level is a warning only: as long as the hashes agree, the status stays 0.
    EXPECT_EQ(replayed.result.status, 0);

    // The same level, moved but unchanged: nothing to report.
    const fs::path copy = dir / "levels" / "copy.json";
    // Same bytes under another path: this shows that the report depends on the contents, not on
    // where the level lies.
    fs::copy_file(level, copy);
    const Replayed same = ReplayRun(dir, file, {"--level", copy.string()});
    EXPECT_EQ(same.err, "");
    EXPECT_EQ(same.result.status, 0);
}

// Each option is tried alone against a good recording, so a refusal can come only from its clash
// with --replay. The last part asks for a dump just past the end.
TEST_F(ReplayedRecording, ReplayRefusesOptionsThatWouldSetTheRunAgain) {
    for (const std::vector<std::string>& option : std::vector<std::vector<std::string>>{
             {"--seed", "1"}, {"--frames", "10"}, {"--input", "x.input"}, {"--store", "Coins=1"}, {"--data-dir", "x"},
             {"--autoplay"}}) {
        const Replayed r = ReplayRun(dir, file, option);
        EXPECT_EQ(r.result.status, 2) << option[0];
        EXPECT_NE(r.err.find("exclude each other"), std::string::npos) << r.err;
    }
    // The last hash is on the last frame and frames count from 0, so this is both the number of
    // frames and the first frame that does not exist. If the last hash is on 899, frame 900 is
    // asked for and the message must say 0 to 899.
    const long frames = FrameOfLine(hashes.back()) + 1;
    const Replayed late = ReplayRun(dir, file, {"--dump", (dir / "d.json").string(), "--dump-frame", std::to_string(frames)});
    EXPECT_EQ(late.result.status, 2);
    EXPECT_NE(late.err.find("the recording has frames 0 to " + std::to_string(frames - 1)), std::string::npos)
        << late.err;
}

// Damaged and foreign files: each is refused before anything runs, with the file, the line and
// what is wrong.
struct DamagedCase : NamedCase {
    // Applied to a good recording's text.
    std::string (*damage)(std::string text);
    // A part of the expected error text, looked for anywhere in it.
    const char* message;
};

// Changes the first match only. If `from` is absent, the result is a text that is no recording at
// all, so a case whose pattern no longer fits fails on its message and names the pattern, instead
// of replaying an undamaged file.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? "<" + from + " not in the recording>" : text.replace(at, from.size(), to);
}

class DamagedReplay : public ::testing::TestWithParam<DamagedCase> {};

// Makes a good recording, damages its text and replays that. The cases rely on these arguments: 90
// frames give the "end 90" line and Coins=3 the "store Coins int 3" line that they search for, so
// changing either here means changing the cases.
TEST_P(DamagedReplay, IsRefusedWithAClearMessage) {
    TempDir dir;
    const fs::path good = dir / "good.replay";
    const SimRun run = RunSim(dir, {"--level", (kScenarios / "ui_drag.json").string(), "--input",
                                    (kScenarios / "ui_drag.input").string(), "--frames", "90", "--store", "Coins=3",
                                    "--record", good.string()});
    ASSERT_EQ(run.result.status, 0) << run.err;
    const fs::path file = dir / "damaged.replay";
    WriteBytes(file, GetParam().damage(ReadBytes(good)));
    const Replayed r = ReplayRun(dir, file);
    EXPECT_EQ(r.result.status, 2);
    // Hash lines go to this output, so an empty one shows the file was refused before the first
    // frame.
    EXPECT_EQ(r.result.out, "") << "nothing ran";
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << "names the file: " << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// Each edit aims at one rule of the format. CutMidLine keeps the 6 characters of " hash " and 2
// more, leaving 2 of 16 digits. EventOutOfOrder puts frame 80 ahead of the event at frame 10.
// EventAfterTheLastFrame uses frame 95, where a run of 90 frames ends at 89. The count in
// FrameCountHuge is too large even for an unsigned 64-bit number. BinaryNoise gives the length 4
// explicitly, because its leading zero byte would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedReplay,
    ::testing::Values(
        DamagedCase{{"Empty"}, [](std::string) { return std::string(); }, "empty file"},
        DamagedCase{{"ALevelFile"}, [](std::string) { return std::string("{\"format\": 1}\n"); }, "not a gridbrawl replay"},
        DamagedCase{{"NewerVersion"}, [](std::string rec) { return Replace(rec, "gridbrawl-replay 1", "gridbrawl-replay 2"); },
                    "version \"2\"; this gridbrawl reads version 1"},
        DamagedCase{{"CutInTheHeader"}, [](std::string rec) { return rec.substr(0, rec.find("screen")); },
                    "ends in its header"},
        DamagedCase{{"CutInTheEvents"}, [](std::string rec) { return rec.substr(0, rec.find("end ")); },
                    "without \"end <frames>\"; cut short?"},
        DamagedCase{{"CutMidLine"}, [](std::string rec) { return rec.substr(0, rec.find(" hash ") + 8); },
                    "expected \"<frame> hash <16 hex digits>\""},
        DamagedCase{{"LevelHashNotHex"}, [](std::string rec) { return std::regex_replace(rec, std::regex("level-fnv1a \\w+"), "level-fnv1a zz"); },
                    "the level hash \"zz\""},
        DamagedCase{{"MissingSeed"}, [](std::string rec) { return std::regex_replace(rec, std::regex("seed \\d+\n"), ""); },
                    "expected \"seed ...\""},
        DamagedCase{{"ScreenTooLarge"}, [](std::string rec) { return Replace(rec, "screen 1080x1920", "screen 99999x1920"); },
                    "is not WIDTHxHEIGHT"},
        DamagedCase{{"FrameTimeZero"}, [](std::string rec) { return std::regex_replace(rec, std::regex("dt [^\n]+"), "dt 0"); },
                    "the frame time \"0\""},
        DamagedCase{{"StoreKindUnknown"}, [](std::string rec) { return Replace(rec, "store Coins int 3", "store Coins text 3"); },
                    "neither int nor float"},
        DamagedCase{{"StoreKeyTwice"}, [](std::string rec) { return Replace(rec, "begin\n", "store Coins int 4\nbegin\n"); },
                    "comes twice"},
        DamagedCase{{"OpponentNotAnIndex"}, [](std::string rec) { return Replace(rec, "store Coins", "opponent -1\nstore Coins"); },
                    "expected \"opponent <index 0 or more>\""},
        DamagedCase{{"OpponentAfterTheStore"}, [](std::string rec) { return Replace(rec, "begin\n", "opponent 1\nbegin\n"); },
                    "belongs before the store lines"},
        DamagedCase{{"StoreKeyBadEscape"}, [](std::string rec) { return Replace(rec, "store Coins", "store Co%G1ns"); },
                    "is not a key"},
        DamagedCase{{"EventOutOfOrder"}, [](std::string rec) { return Replace(rec, "begin\n", "begin\n80 move 1 1\n"); },
                    "out of order"},
        DamagedCase{{"PositionNotANumber"}, [](std::string rec) { return Replace(rec, "10 down 252 960", "10 down nan 960"); },
                    "with two numbers"},
        DamagedCase{{"UnknownEvent"}, [](std::string rec) { return Replace(rec, "10 down", "10 press"); },
                    "unknown event \"press\""},
        DamagedCase{{"EventAfterTheLastFrame"}, [](std::string rec) { return Replace(rec, "end 90", "95 down 1 1\nend 90"); },
                    "after the run's last frame"},
        DamagedCase{{"FrameCountHuge"}, [](std::string rec) { return Replace(rec, "end 90", "end 99999999999999999999"); },
                    "is not a number of frames"},
        DamagedCase{{"TextAfterEnd"}, [](std::string rec) { return rec + "more\n"; }, "text after \"end\""},
        DamagedCase{{"BinaryNoise"}, [](std::string rec) { return Replace(rec, "begin\n", "begin\n" + std::string("\0\xff\x01\n", 4)); },
                    "expected \"<frame> <down|move|up|reload|hash> ...\""}),
    CaseName);

// A path that does not exist and one that exists but is a directory must both end in status 2 with
// the path at the head of a message.
TEST(ReplayFileRead, MissingFileAndDirectoryAreRefused) {
    TempDir dir;
    for (const fs::path& file : {dir / "nothing.replay", dir.Path()}) {
        const Replayed r = ReplayRun(dir, file);
        EXPECT_EQ(r.result.status, 2);
        EXPECT_NE(r.err.find(file.string() + ": "), std::string::npos) << r.err;
    }
}

// The header's values read back as written: floats to the bit, keys with any byte.
TEST(ReplayFileRead, HeaderRoundTrips) {
    // The values sit at edges on purpose: the seed is the largest 64-bit number, and the level
    // name holds a space although spaces separate the fields of a line.
    gb::Replay run;
    run.level = "levels/with space.json";
    run.levelHash = 0x0123456789abcdefull;
    run.seed = 18446744073709551615ull;
    run.screenWidth = 7;
    run.screenHeight = 16384;
    run.dt = 1e-6f;
    run.opponent = 2;
    // The keys hold the escape sign itself and characters that would split a line. 0.1f has no
    // exact decimal form. The smallest int is written as a subtraction because 2147483648 does not
    // fit an int, so negating it would give a wider type.
    run.store = {{"100%", 0.1f}, {"a key\twith\nbreaks", -2147483647 - 1}, {"Coins", 30}};
    // Built with the same functions that write recordings, in file order: header, events, a hash,
    // the end. Writer and reader are thus tested against each other, and two events share frame 3
    // to show that equal frames are in order.
    std::string text = ReplayHeaderLines(run) + ReplayEventLine({3, ReplayEvent::Kind::Down, {0.1f, 1919.99f}}) +
                       ReplayEventLine({3, ReplayEvent::Kind::Reload, {}}) + ReplayHashLine({4, 0xffull}) +
                       ReplayEndLine(5);
    const ReplayReadResult read = ParseReplay(text, "round-trip");
    // Fatal, because the optional is dereferenced next.
    ASSERT_TRUE(read.replay) << read.error;
    const gb::Replay& back = *read.replay;
    EXPECT_EQ(back.level, run.level);
    EXPECT_EQ(back.levelHash, run.levelHash);
    EXPECT_EQ(back.seed, run.seed);
    EXPECT_EQ(back.screenWidth, 7);
    EXPECT_EQ(back.screenHeight, 16384);
    // Exact comparison is meant: the written text must give back the very same float.
    EXPECT_EQ(back.dt, run.dt);
    EXPECT_EQ(back.opponent, run.opponent);
    EXPECT_EQ(back.store, run.store);
    // The hash line must not be counted as an event; the size is also asserted before the elements
    // are read.
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events[0].at, Vec2(0.1f, 1919.99f));
    EXPECT_EQ(back.events[1].kind, ReplayEvent::Kind::Reload);
    ASSERT_EQ(back.hashes.size(), 1u);
    // A small value, so that the leading zeros of the 16-digit form are covered.
    EXPECT_EQ(back.hashes[0].hash, 0xffull);
    EXPECT_EQ(back.frames, 5);
}

}  // namespace
}  // namespace gb::testing
