// Input scripts: the line grammar, errors with their line, ordering, and playing a script into
// the pointer frame by frame.
#include "platform/services/input_script.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/services/input.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

using Kind = InputEvent::Kind;

// Used as the failure message: errors come first, then one line per event with its frame, the
// number behind its kind, x and y.
std::string Describe(const InputScriptResult& r) {
    std::string s;
    for (const auto& e : r.errors) s += e + "\n";
    for (const auto& e : r.events)
        s += std::to_string(e.frame) + " " + std::to_string(static_cast<int>(e.kind)) + " " +
             std::to_string(e.position.x) + " " + std::to_string(e.position.y) + "\n";
    return s;
}

// Positions are compared exactly, so the scripts use coordinates a float holds without rounding,
// such as 541.5 and -0.25.
void ExpectEvent(const InputEvent& e, int64_t frame, Kind kind, Vec2 position) {
    EXPECT_EQ(e.frame, frame);
    EXPECT_EQ(e.kind, kind) << "frame " << frame;
    EXPECT_EQ(e.position, position) << "frame " << frame;
}

TEST(InputScript, ReadsTheLineGrammar) {
    // Four of these eight lines give events. The others are a comment, an empty line, a line of
    // blanks and an event switched off by a leading "#". The good lines mix tabs, repeated spaces,
    // a trailing comment and a carriage return, none of which may end up in a word. The y of -0.25
    // is kept as written: parsing does not clamp to a screen.
    const auto r = ParseInputScript(
        "# a tap, then a drag\n"
        "\n"
        "0 down 540 960\n"
        "  3\tmove   541.5 -0.25   # past the bottom edge\r\n"
        "   \t  \n"
        "4 up 1e3 2E2\n"
        "#5 down 1 1\n"
        "6 move 0 0",  // no newline at the end
        "script.txt");
    ASSERT_TRUE(r.errors.empty()) << Describe(r);
    ASSERT_EQ(r.events.size(), 4u) << Describe(r);
    ExpectEvent(r.events[0], 0, Kind::Down, {540, 960});
    ExpectEvent(r.events[1], 3, Kind::Move, {541.5f, -0.25f});
    ExpectEvent(r.events[2], 4, Kind::Up, {1000, 200});
    ExpectEvent(r.events[3], 6, Kind::Move, {0, 0});
}

TEST(InputScript, EmptyOrCommentOnlyScriptHasNoEvents) {
    // The lone "\r\n" must count as a blank line; a carriage return taken for a word would give an
    // error about the number of words.
    for (const char* text : {"", "\n\n", "# nothing\n  # at all", "\r\n"}) {
        const auto r = ParseInputScript(text, "script.txt");
        EXPECT_TRUE(r.errors.empty() && r.events.empty()) << Describe(r);
    }
}

TEST(InputScript, KeepsSameFrameOrderAndSortsFramesStably) {
    // Each position repeats the number of its line, so the result shows where an event came from.
    // Frames 5, 2, 5, 2, 0, 5 become 0, 2, 2, 5, 5, 5, and within frame 2 the second line stays
    // ahead of the fourth. A sort that is not stable could put an up before its down and lose a
    // tap.
    const auto r = ParseInputScript("5 down 1 1\n2 move 2 2\n5 move 3 3\n2 up 4 4\n0 move 5 5\n5 up 6 6\n",
                                    "script.txt");
    ASSERT_TRUE(r.errors.empty()) << Describe(r);
    ASSERT_EQ(r.events.size(), 6u);
    ExpectEvent(r.events[0], 0, Kind::Move, {5, 5});
    ExpectEvent(r.events[1], 2, Kind::Move, {2, 2});
    ExpectEvent(r.events[2], 2, Kind::Up, {4, 4});
    ExpectEvent(r.events[3], 5, Kind::Down, {1, 1});
    ExpectEvent(r.events[4], 5, Kind::Move, {3, 3});
    ExpectEvent(r.events[5], 5, Kind::Up, {6, 6});
}

// One bad line and the message expected for it; CaseName labels the case.
struct ScriptError : gb::testing::NamedCase {
    const char* line;
    const char* error;  // after "script.txt:3: "
};

class InputScriptError : public ::testing::TestWithParam<ScriptError> {};

TEST_P(InputScriptError, NamesTheFileAndLineAndKeepsTheOtherLines) {
    // The bad line is the third; the good lines around it still count.
    const std::string text = std::string("# taps\n1 down 10 10\n") + GetParam().line + "\n2 up 10 10\n";
    const auto r = ParseInputScript(text, "script.txt");
    ASSERT_EQ(r.errors.size(), 1u) << Describe(r);
    EXPECT_EQ(r.errors[0], std::string("script.txt:3: ") + GetParam().error);
    // One error does not discard the result: the press before the bad line and the release after
    // it are both returned.
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].kind, Kind::Down);
    EXPECT_EQ(r.events[1].kind, Kind::Up);
}

// The number of words is checked before their content, so "down" alone is reported as one word and
// not as a bad frame. Twenty nines overflow a 64-bit frame number and are refused rather than
// clamped. "1e39" would fit a double but not a float, so it counts as not a number, as do "inf"
// and "nan". A bad coordinate is reported with both words of the position.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptError,
    ::testing::Values(
        ScriptError{"FrameNotNumber", "x down 1 1", "the frame \"x\" is not a frame number (0 or more)"},
        ScriptError{"FrameNegative", "-1 down 1 1", "the frame \"-1\" is not a frame number (0 or more)"},
        ScriptError{"FrameWithPlus", "+1 down 1 1", "the frame \"+1\" is not a frame number (0 or more)"},
        ScriptError{"FrameFraction", "1.5 down 1 1", "the frame \"1.5\" is not a frame number (0 or more)"},
        ScriptError{"FrameTrailingText", "3x down 1 1", "the frame \"3x\" is not a frame number (0 or more)"},
        ScriptError{"FrameTooLarge", "99999999999999999999 down 1 1",
                    "the frame \"99999999999999999999\" is not a frame number (0 or more)"},
        ScriptError{"UnknownWord", "1 tap 1 1", "unknown event \"tap\" (expected down, move or up)"},
        ScriptError{"WordInCapitals", "1 DOWN 1 1", "unknown event \"DOWN\" (expected down, move or up)"},
        ScriptError{"TooFewWords", "1 down 1", "expected \"<frame> <down|move|up> <x> <y>\", got 3 words"},
        ScriptError{"TooManyWords", "1 down 1 1 1", "expected \"<frame> <down|move|up> <x> <y>\", got 5 words"},
        ScriptError{"OneWord", "down", "expected \"<frame> <down|move|up> <x> <y>\", got 1 words"},
        ScriptError{"XNotNumber", "1 move a 1", "the position \"a 1\" is not two numbers"},
        ScriptError{"YNotNumber", "1 move 1 1px", "the position \"1 1px\" is not two numbers"},
        ScriptError{"Infinite", "1 move inf 1", "the position \"inf 1\" is not two numbers"},
        ScriptError{"NotANumber", "1 move 1 nan", "the position \"1 nan\" is not two numbers"},
        ScriptError{"BeyondFloat", "1 move 1e39 1", "the position \"1e39 1\" is not two numbers"}),
    gb::testing::CaseName);

TEST(InputScript, ReportsEveryBadLine) {
    const auto r = ParseInputScript("1 tap 1 1\n\n3 down 1\n# ok\n5 move 1 x\n", "taps.txt");
    ASSERT_EQ(r.errors.size(), 3u) << Describe(r);
    // A search with rfind from position 0 can match only at the start, so a result of 0 means the
    // message begins with this prefix.
    EXPECT_EQ(r.errors[0].rfind("taps.txt:1: ", 0), 0u) << r.errors[0];
    EXPECT_EQ(r.errors[1].rfind("taps.txt:3: ", 0), 0u) << r.errors[1];
    EXPECT_EQ(r.errors[2].rfind("taps.txt:5: ", 0), 0u) << r.errors[2];
}

TEST(InputScript, FilesThatCannotBeReadAreNamed) {
    testing::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    testing::WriteBytes(dir / "taps.txt", "0 down 1 2\n");
    const auto good = LoadInputScript(dir / "taps.txt");
    ASSERT_TRUE(good.errors.empty()) << Describe(good);
    ASSERT_EQ(good.events.size(), 1u);
    // Here the script is passed as text; the path serves as the name put in front of errors. It
    // shows that a full path appears in the message unchanged.
    const auto bad = ParseInputScript("0 down 1\n", (dir / "taps.txt").string());
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_EQ(bad.errors[0].rfind((dir / "taps.txt").string() + ":1: ", 0), 0u);

    // The directory itself exists but cannot be read as a file, and must give the same error as a
    // missing one. There is no line to name, so the message has the path alone.
    for (const auto& file : {dir / "missing.txt", dir.Path()}) {
        const auto r = LoadInputScript(file);
        EXPECT_TRUE(r.events.empty());
        ASSERT_EQ(r.errors.size(), 1u) << file;
        EXPECT_EQ(r.errors[0], file.string() + ": cannot read the input script");
    }
}

TEST(InputScript, AFileWithoutEndIsRefusedAtTheSizeLimit) {
    if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no endless device here";
    // This device gives zero bytes without end, so a loader that read until the end of the file
    // would not return. The refusal shows that the size limit stops it.
    const auto r = LoadInputScript("/dev/zero");
    EXPECT_TRUE(r.events.empty());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "/dev/zero: larger than 16 MiB; not an input script");
}

// --- Playing a script ------------------------------------------------------------------------

struct PointerState {
    // What a game would see in one frame. Play puts these in a vector whose index is the frame
    // number.
    bool down, held, up;
    Vec2 position;
};

// Runs frames 0..count-1 as the engine does: events at the start of the frame, the this-frame
// flags cleared at its end.
std::vector<PointerState> Play(const char* script, int count, Input& input) {
    auto parsed = ParseInputScript(script, "script.txt");
    EXPECT_TRUE(parsed.errors.empty()) << Describe(parsed);
    // The player takes over the events, so parsed.events must not be read after this.
    InputScriptPlayer player(std::move(parsed.events));
    std::vector<PointerState> states;
    for (int frame = 0; frame < count; ++frame) {
        // The order matters: events go in, the state is sampled, and then BeginFrame clears the
        // press and release flags. Sampling after BeginFrame would miss both, and leaving it out
        // would carry a press into the next frame.
        player.ApplyFrame(frame, input);
        states.push_back({input.PointerDown(), input.PointerHeld(), input.PointerUp(), input.PointerPosition()});
        input.BeginFrame();
    }
    return states;
}

// The frame number is there for the failure message and plays no part in the comparison.
void ExpectState(const PointerState& s, int frame, bool down, bool held, bool up, Vec2 position) {
    EXPECT_EQ(s.down, down) << "frame " << frame;
    EXPECT_EQ(s.held, held) << "frame " << frame;
    EXPECT_EQ(s.up, up) << "frame " << frame;
    EXPECT_EQ(s.position, position) << "frame " << frame;
}

TEST(InputScriptPlayer, AppliesEventsAtTheStartOfTheirFrameAndHoldsBetween) {
    Input input;
    // The press shows in frame 2 alone, while held lasts from 2 to 5. In frame 6 the release turns
    // held off at once, and in frame 7 the pointer stays where it was let go.
    const auto s = Play("2 down 10 20\n4 move 30 40\n6 up 50 60\n", 8, input);
    ExpectState(s[0], 0, false, false, false, {0, 0});
    ExpectState(s[1], 1, false, false, false, {0, 0});
    ExpectState(s[2], 2, true, true, false, {10, 20});
    ExpectState(s[3], 3, false, true, false, {10, 20});
    ExpectState(s[4], 4, false, true, false, {30, 40});
    ExpectState(s[5], 5, false, true, false, {30, 40});
    ExpectState(s[6], 6, false, false, true, {50, 60});
    ExpectState(s[7], 7, false, false, false, {50, 60});
}

TEST(InputScriptPlayer, ATapWithinOneFrameIsBothPressAndRelease) {
    Input input;
    const auto s = Play("1 down 5 5\n1 up 6 6\n3 up 7 7\n", 4, input);
    // Both events fall in frame 1, so down and up are true together while held is already false.
    // The position is that of the last event, (6, 6).
    ExpectState(s[1], 1, true, false, true, {6, 6});
    ExpectState(s[2], 2, false, false, false, {6, 6});
    // A release without a press only moves the pointer.
    ExpectState(s[3], 3, false, false, false, {7, 7});
}

TEST(InputScriptPlayer, CatchesUpOnFramesItWasNotCalledFor) {
    auto parsed = ParseInputScript("1 down 5 5\n2 move 6 6\n3 move 7 7\n", "script.txt");
    InputScriptPlayer player(std::move(parsed.events));
    Input input;
    player.ApplyFrame(0, input);
    EXPECT_FALSE(input.PointerHeld());
    // Frames 1 and 2 were skipped, so this call applies the events of frames 1, 2 and 3 in order.
    // The press is still seen as new because BeginFrame has not run since, and the position is
    // that of the last move.
    player.ApplyFrame(3, input);
    EXPECT_TRUE(input.PointerDown());
    EXPECT_EQ(input.PointerPosition(), Vec2(7, 7));
}

TEST(Input, ClampsPositionsOntoTheScreen) {
    const float inf = std::numeric_limits<float>::infinity();
    // On a screen of 100 by 200 both far edges belong to it, so (100, 200) stays and (-5, 250)
    // becomes (0, 200). 1e30 is huge but finite, so it is clamped to 100 and not dropped.
    const struct {
        Vec2 given, expected;
    } cases[] = {
        {{50, 60}, {50, 60}},     {{-5, 250}, {0, 200}}, {{150, -1}, {100, 0}}, {{100, 200}, {100, 200}},
        {{1e30f, 5}, {100, 5}},
    };
    for (const auto& c : cases) {
        Input input;
        input.SetScreen(100, 200);
        input.Press(c.given);
        EXPECT_EQ(input.PointerPosition(), c.expected) << c.given.x << ", " << c.given.y;
    }
    Input input;
    input.SetScreen(100, 200);
    input.Move({30, 40});
    // One bad coordinate rejects the whole position: the valid y of 1 is not taken over.
    // Infinities are dropped too, not clamped to an edge.
    input.Move({std::nanf(""), 1});
    input.Move({-inf, inf});
    EXPECT_EQ(input.PointerPosition(), Vec2(30, 40)) << "a position that is not finite keeps the last";
    input.SetScreen(20, 20);
    // Nothing moves between the two calls, so SetScreen itself must clamp the stored position
    // again: (30, 40) becomes (20, 20).
    EXPECT_EQ(input.PointerPosition(), Vec2(20, 20)) << "a smaller screen pulls the pointer in";
}

}  // namespace
}  // namespace gb
