// `gridbrawl play --screenshot` under a private X server: real pixels of the frames the game
// draws, checked where the level says things are.
#include <gtest/gtest.h>

#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/window/window_test_support.hpp"

namespace gb::testing {
namespace {

const std::string kSource = GB_SOURCE_DIR;

// Runs a screenshot of `level` and reads it back; empty (with the failure reported) when the run
// fails.
Picture Screenshot(const TempDir& dir, const std::string& level, int frames, const std::string& input = "") {
    const auto file = dir / "shot.png";
    std::vector<std::string> args{"play", "--level", level, "--data-dir", (dir / "data").string(), "--screenshot",
                                  file.string(), "--frames", std::to_string(frames)};
    if (!input.empty()) args.insert(args.end(), {"--input", input});
    const auto errFile = (dir / "err.txt").string();
    const CommandResult result = RunGridbrawl(args, errFile);
    EXPECT_EQ(result.status, 0) << result.out << ReadBytes(errFile);
    return Picture::Load(file);
}

// The captions are black over the background (41, 48, 64): ink is what is clearly darker.
bool IsInk(Pixel p) { return p.b < 40; }

TEST(Screenshot, StartScreenCaptionIsDrawnWhereItsLabelIs) {
    GB_REQUIRE_DISPLAY();
    TempDir dir;
    const Picture shot = Screenshot(dir, kSource + "/tests/scenarios/level_flow.json", 10);
    ASSERT_FALSE(shot.Empty());
    // The caption's rect: 600 x 120 centred at (0, 600) from the screen's centre, text centred.
    const int cx = 540, cy = 960 + 600;
    const int inside = shot.Count(cx - 300, cy - 60, cx + 300, cy + 60, IsInk);
    EXPECT_GT(inside, 60) << "no caption text inside its label's rect";
    // Nothing of it beyond the rect: a band 40 pixels wide around it holds no ink.
    const int around = shot.Count(cx - 340, cy - 100, cx + 340, cy + 100, IsInk) - inside;
    EXPECT_EQ(around, 0);
    // Centred: as much ink left of the centre line as right of it, within a glyph's width.
    const int left = shot.Count(cx - 300, cy - 60, cx, cy + 60, IsInk);
    EXPECT_NEAR(left, inside - left, inside / 4);
}

TEST(Screenshot, DraggedPartShowsItsPictureOnTheTile) {
    GB_REQUIRE_DISPLAY();
    const Picture wheel = Picture::Load(kSource + "/tests/scenarios/sprites/editor_wheel.png");
    const Picture tile = Picture::Load(kSource + "/tests/scenarios/sprites/editor_tile.png");
    ASSERT_FALSE(wheel.Empty());
    ASSERT_FALSE(tile.Empty());
    const Pixel wheelColour = wheel.AtRow(wheel.width / 2, wheel.height / 2);
    const Pixel tileColour = tile.AtRow(tile.width / 2, tile.height / 2);
    ASSERT_FALSE(Near(wheelColour, tileColour, 30)) << "the test needs pictures that differ";

    // The input script drags a wheel onto column 1, row 1 at pixel (348, 1152).
    const std::string level = kSource + "/tests/scenarios/editor_build.json";
    TempDir before, after;
    const Picture untouched = Screenshot(before, level, 60);
    const Picture built = Screenshot(after, level, 60, kSource + "/tests/scenarios/editor_build.input");
    ASSERT_FALSE(untouched.Empty());
    ASSERT_FALSE(built.Empty());
    EXPECT_TRUE(Near(untouched.AtScreen(348, 1152), tileColour, 12)) << untouched.AtScreen(348, 1152);
    const int wheelPixels = built.Count(348 - 40, 1152 - 40, 348 + 40, 1152 + 40,
                                        [&](Pixel p) { return Near(p, wheelColour, 12); });
    EXPECT_EQ(wheelPixels, 80 * 80) << "the tile shows " << built.AtScreen(348, 1152);
}

// One frame of a fixture level that lays out one thing per drawing rule.
struct PaintCase {
    const char* name;
    int x, y;  // screen pixels
    Pixel expected;
};
void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class Painting : public ::testing::TestWithParam<PaintCase> {
protected:
    static void SetUpTestSuite() {
        if (!XvfbDisplay::Shared().Running()) return;
        s_dir = new TempDir;
        s_shot = new Picture(Screenshot(*s_dir, kSource + "/tests/window/levels/paint.json", 2));
    }
    static void TearDownTestSuite() {
        delete s_shot;
        delete s_dir;
    }
    static TempDir* s_dir;
    static Picture* s_shot;
};
TempDir* Painting::s_dir = nullptr;
Picture* Painting::s_shot = nullptr;

// The background the frame is cleared to, as 8-bit values.
constexpr Pixel kClear{41, 48, 64};

TEST_P(Painting, PixelShowsWhatTheRuleDraws) {
    GB_REQUIRE_DISPLAY();
    ASSERT_TRUE(s_shot && !s_shot->Empty());
    const PaintCase& c = GetParam();
    EXPECT_TRUE(Near(s_shot->AtScreen(c.x, c.y), c.expected, 3)) << s_shot->AtScreen(c.x, c.y);
}

// UI positions are from the screen's centre (540, 960).
INSTANTIATE_TEST_SUITE_P(
    Window, Painting,
    ::testing::Values(
        // White under a fade group of alpha 0.5, over black: half of each.
        PaintCase{"FadeAtHalfAlphaBlendsHalf", 540 - 350, 960 + 700, {128, 128, 128}},
        // A clock fill of 0.25 sweeps clockwise from twelve: the upper-right quarter only.
        PaintCase{"RadialFillShowsItsFirstQuarter", 540 + 60, 960 + 760, {255, 255, 255}},
        PaintCase{"RadialFillHidesTheUpperLeft", 540 - 60, 960 + 760, {0, 0, 0}},
        PaintCase{"RadialFillHidesTheLowerRight", 540 + 60, 960 + 640, {0, 0, 0}},
        PaintCase{"HorizontalFillShowsTheLeftHalf", 540 + 350 - 60, 960 + 700, {255, 0, 0}},
        PaintCase{"HorizontalFillHidesTheRightHalf", 540 + 350 + 60, 960 + 700, {0, 0, 0}},
        PaintCase{"LaterSiblingLiesOnTop", 540 - 350, 960 + 300, {0, 0, 255}},
        PaintCase{"EarlierSiblingShowsAroundIt", 540 - 350 + 100, 960 + 300, {0, 255, 0}},
        // The canvas of sorting order 5 comes first in the file and still lies on top.
        PaintCase{"HigherSortingOrderCanvasOnTop", 540, 960 + 300, {255, 255, 0}},
        PaintCase{"LowerSortingOrderCanvasBeneath", 540 + 100, 960 + 300, {255, 0, 255}},
        PaintCase{"FadedToZeroDrawsNothing", 540 + 350, 960 + 300, {0, 0, 0}},
        // Boxes one unit wide at y = -3 through an orthographic camera of half-height 5: 192
        // pixels a unit. The lit face of the red box is red only; half-white over the background
        // shows the background through it.
        PaintCase{"BackgroundAroundTheBoxes", 540, 384, kClear}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Painting, MeshesAreLitInTheirMaterialColour) {
    GB_REQUIRE_DISPLAY();
    ASSERT_TRUE(s_shot && !s_shot->Empty());
    const Pixel red = s_shot->AtScreen(540 - 288, 384);
    EXPECT_GT(red.r, 100) << red;
    EXPECT_LT(red.r, 255) << "the face turned from the light is not fully lit: " << red;
    EXPECT_EQ(red.g, 0) << red;
    EXPECT_EQ(red.b, 0) << red;
    // Half-transparent white: the background shows through, brightened by the lit white.
    const Pixel ghost = s_shot->AtScreen(540 + 288, 384);
    const int lit = 2 * ghost.r - kClear.r;  // the box's own lit value under 50 % alpha
    EXPECT_NEAR(lit, red.r, 4) << ghost << " is not half the lit white over the background";
    EXPECT_NEAR(2 * ghost.b - kClear.b, red.r, 4) << ghost;
}

TEST_F(Painting, FireGlowsWhileItsObjectIsOnAndNotWhenOff) {
    GB_REQUIRE_DISPLAY();
    ASSERT_TRUE(s_shot && !s_shot->Empty());
    // Fires at world y -1.5 (pixel 672), rising: one at x 0 (pixel 540), one switched off at
    // x -1.5 (pixel 252).
    const auto glowing = [](Pixel p) { return p.r > kClear.r + 60 && p.r > p.b + 40; };
    EXPECT_GT(s_shot->Count(540 - 50, 672, 540 + 50, 672 + 150, glowing), 500);
    EXPECT_EQ(s_shot->Count(252 - 50, 672, 252 + 50, 672 + 150, glowing), 0);
}

TEST(PlayCommand, WithoutADisplaySaysSoAndPointsToSim) {
    TempDir dir;
    const auto errFile = (dir / "err.txt").string();
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + std::string(GB_BINARY) +
                                "' play --data-dir '" + dir.Path().string() + "' 2>'" + errFile + "'";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    const std::string err = ReadBytes(errFile);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("gridbrawl sim"), std::string::npos) << err;
}

struct PlayArgsCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};
void PrintTo(const PlayArgsCase& c, std::ostream* os) { *os << c.name; }

class PlayArguments : public ::testing::TestWithParam<PlayArgsCase> {};

TEST_P(PlayArguments, AreRefusedWithStatusTwoAndTheirName) {
    TempDir dir;
    std::vector<std::string> args{"play"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto errFile = (dir / "err.txt").string();
    const CommandResult result = RunGridbrawl(args, errFile);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(ReadBytes(errFile).find(GetParam().message), std::string::npos) << ReadBytes(errFile);
}

INSTANTIATE_TEST_SUITE_P(
    Window, PlayArguments,
    ::testing::Values(PlayArgsCase{"ScreenshotWithoutFrames", {"--screenshot", "x.png"}, "needs '--frames N'"},
                      PlayArgsCase{"FramesWithoutScreenshot", {"--frames", "5"}, "belongs to a screenshot run"},
                      PlayArgsCase{"ZeroFrames", {"--screenshot", "x.png", "--frames", "0"}, "'--frames 0'"},
                      PlayArgsCase{"BadScreen", {"--screen", "wide"}, "'--screen wide'"},
                      PlayArgsCase{"BadWindow", {"--window", "0x5"}, "'--window 0x5'"},
                      PlayArgsCase{"Unknown", {"--fullscreen"}, "unknown argument '--fullscreen'"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gb::testing
