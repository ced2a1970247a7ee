// A play session in a real window under a private X server: pointer events through the
// letterbox, and the designer's live reload.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <sstream>
#include <tuple>

#include "app/play_session.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/ui_image.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include "tests/support/temp_dir.hpp"
#include "tests/window/window_test_support.hpp"

namespace gb::testing {
namespace {

const std::string kSource = GB_SOURCE_DIR;
constexpr float kFrame = 1.0f / 60.0f;

// The pointer's two devices: the left mouse button and a finger (touches arrive as positions of
// 0..1 across the window).
enum class Device { Mouse, Touch };

void Push(Device device, bool down, Vec2 window, Vec2 windowSize, SDL_FingerID finger = 1) {
    SDL_Event e{};
    if (device == Device::Mouse) {
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(window.x);
        e.button.y = static_cast<int>(window.y);
    } else {
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.fingerId = finger;
        e.tfinger.x = window.x / windowSize.x;
        e.tfinger.y = window.y / windowSize.y;
    }
    SDL_PushEvent(&e);
}

// Options of a watched session that runs the fixed frame time of a screenshot run; the tests
// read the frames themselves.
PlayOptions WatchOptions(const TempDir& dir, const std::string& levelName) {
    PlayOptions options;
    options.level = dir / levelName;
    options.dataDir = dir / "data";
    options.watch = true;
    options.screenshot = dir / "unused.png";
    options.frames = 1;
    return options;
}

// Runs one frame and reads what it drew.
Picture DrawFrame(PlaySession& session) {
    EXPECT_TRUE(session.RunFrame(kFrame));
    Picture p;
    p.width = session.Renderer().Width();
    p.height = session.Renderer().Height();
    session.Renderer().ReadPixels(p.rgba);
    return p;
}

// One pixel of what the window shows, `window` in window coordinates from the top-left.
Pixel WindowPixel(PlaySession& session, Vec2 window) {
    session.Window().Compose(session.Renderer());
    uint8_t rgba[4] = {};
    const int height = static_cast<int>(session.Window().DrawableSize().y);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<GLint>(window.x), height - 1 - static_cast<GLint>(window.y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

struct DeviceCase {
    const char* name;
    Device device;
    bool resized;  // opened at half the screen's size, then resized as a person drags its edge
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class LetterboxedPress : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(LetterboxedPress, OnADrawnButtonPressesThatButton) {
    GB_REQUIRE_DISPLAY();
    const Device device = GetParam().device;
    const Vec2 windowSize{1000, 700};
    TempDir dir;
    PlayOptions options;
    options.level = kSource + "/tests/scenarios/ui_drag.json";
    options.dataDir = dir / "data";
    // Not the screen's shape: bars left and right.
    options.windowWidth = GetParam().resized ? 540 : 1000;
    options.windowHeight = GetParam().resized ? 960 : 700;
    std::ostringstream out, err;
    PlaySession session(options, out, err);
    ASSERT_EQ(session.Open(), 0) << err.str();
    if (GetParam().resized) {
        ASSERT_TRUE(session.RunFrame(kFrame));
        session.Window().SetSize(windowSize);
        ASSERT_TRUE(session.RunFrame(kFrame));  // the window's picture takes the size at the swap
    }
    ASSERT_EQ(session.Window().WindowSize(), windowSize);
    ASSERT_EQ(session.Window().DrawableSize(), windowSize);
    ASSERT_TRUE(session.RunFrame(kFrame));

    // Where the button is drawn, by the letterbox's rule: scale min(1000/1080, 700/1920), the box
    // centred. The point is inside the white button (200 x 100 at (0, 800) from the centre), off
    // its label.
    const float s = 700.0f / 1920.0f, left = (1000 - std::round(1080 * s)) / 2;
    const Vec2 design{540 + 70, 960 + 800 + 30};
    const Vec2 onButton{left + design.x * s, (1920 - design.y) * s};
    const Vec2 onBar{left / 2, onButton.y};
    EXPECT_TRUE(Near(WindowPixel(session, onButton), {255, 255, 255}, 2)) << WindowPixel(session, onButton);
    EXPECT_TRUE(Near(WindowPixel(session, onBar), {0, 0, 0}, 0)) << WindowPixel(session, onBar);

    UiImage* meter = session.CurrentEngine().CurrentScene().Find("Hud/Meter")->GetComponent<UiImage>();
    ASSERT_NE(meter, nullptr);
    ASSERT_FLOAT_EQ(meter->FillAmount(), 1);
    // A press on the bar at the button's height is no press at all.
    Push(device, true, onBar, windowSize);
    ASSERT_TRUE(session.RunFrame(kFrame));
    EXPECT_FALSE(session.CurrentEngine().GetInput().PointerHeld());
    Push(device, false, onBar, windowSize);
    ASSERT_TRUE(session.RunFrame(kFrame));
    EXPECT_FLOAT_EQ(meter->FillAmount(), 1);
    // On the button, it presses the button: its binding sets the meter to a quarter.
    Push(device, true, onButton, windowSize);
    ASSERT_TRUE(session.RunFrame(kFrame));
    EXPECT_NEAR(session.CurrentEngine().GetInput().PointerPosition().x, design.x, 1 / s);
    EXPECT_NEAR(session.CurrentEngine().GetInput().PointerPosition().y, design.y, 1 / s);
    if (device == Device::Touch) {
        // A second finger neither moves nor lifts the pointer the first one holds.
        Push(device, true, onBar, windowSize, 2);
        Push(device, false, onBar, windowSize, 2);
        ASSERT_TRUE(session.RunFrame(kFrame));
        EXPECT_TRUE(session.CurrentEngine().GetInput().PointerHeld());
        EXPECT_NEAR(session.CurrentEngine().GetInput().PointerPosition().x, design.x, 1 / s);
    }
    Push(device, false, onButton, windowSize);
    ASSERT_TRUE(session.RunFrame(kFrame));
    EXPECT_FLOAT_EQ(meter->FillAmount(), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Window, LetterboxedPress,
                         ::testing::Values(DeviceCase{"LeftMouseButton", Device::Mouse, false},
                                           DeviceCase{"FirstTouch", Device::Touch, false},
                                           DeviceCase{"LeftMouseButtonAfterResize", Device::Mouse, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WindowSession, EscapeQuits) {
    GB_REQUIRE_DISPLAY();
    TempDir dir;
    PlayOptions options;
    options.level = kSource + "/tests/scenarios/ui_drag.json";
    options.dataDir = dir / "data";
    std::ostringstream out, err;
    PlaySession session(options, out, err);
    ASSERT_EQ(session.Open(), 0) << err.str();
    ASSERT_TRUE(session.RunFrame(kFrame));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    EXPECT_FALSE(session.RunFrame(kFrame));
}

// A level with one big white label on black, its text and size given.
std::string LabelLevel(const std::string& text, const std::string& fontSize) {
    return R"({ "format": 1, "scene": "label", "objects": [ { "name": "Hud", "components": [ { "type": "Canvas" } ],
      "children": [
        { "name": "Backdrop", "rect": { "size": [1080, 1920] }, "components": [ { "type": "UiImage", "color": [0, 0, 0, 1] } ] },
        { "name": "Title", "position": [0, 0, 0], "rect": { "size": [1000, 200] },
          "components": [ { "type": "TextLabel", "text": ")" + text + R"(", "color": [1, 1, 1, 1],
                            "fontSize": )" + fontSize + R"(, "alignment": "MiddleLeft" } ] } ] } ] })";
}

bool IsWhite(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// A watched session on a label level in a temporary directory.
struct WatchedLabel {
    bool Open() {
        WriteBytes(dir / "label.json", LabelLevel("AB", "100"));
        session = std::make_unique<PlaySession>(WatchOptions(dir, "label.json"), out, err);
        return session->Open() == 0;
    }
    Picture Frame() { return DrawFrame(*session); }

    TempDir dir;
    std::ostringstream out, err;
    std::unique_ptr<PlaySession> session;
};

// White pixels in the right half of the title's rect (1000 x 200 at the centre): where "AB" at
// 100 pixels does not reach and a longer text does.
int RightHalfText(const Picture& p) { return p.Count(540, 860, 1040, 1060, IsWhite); }
int LeftHalfText(const Picture& p) { return p.Count(40, 860, 540, 1060, IsWhite); }

TEST(WatchSession, ChangedLabelTextShowsInTheNextFrame) {
    GB_REQUIRE_DISPLAY();
    WatchedLabel w;
    ASSERT_TRUE(w.Open()) << w.err.str();
    TempDir& dir = w.dir;
    std::ostringstream& out = w.out;
    std::unique_ptr<PlaySession>& session = w.session;
    auto Frame = [&w] { return w.Frame(); };
    const Picture before = Frame();
    ASSERT_GT(LeftHalfText(before), 500);
    ASSERT_EQ(RightHalfText(before), 0);
    session->CurrentEngine().Store().SetInt("Coins", 30);

    WriteBytes(dir / "label.json", LabelLevel("AB CDEFGHIJ", "100"));
    session->CheckWatchedFiles();
    const Picture after = Frame();
    EXPECT_TRUE(session->LevelErrors().empty());
    EXPECT_GT(RightHalfText(after), 500);
    EXPECT_NE(out.str().find("level reloaded"), std::string::npos) << out.str();
    // The reload keeps the settings store.
    EXPECT_EQ(session->CurrentEngine().Store().GetInt("Coins"), 30);
}

TEST(WatchSession, BrokenFileShowsItsErrorWhileTheLastGoodLevelRuns) {
    GB_REQUIRE_DISPLAY();
    WatchedLabel w;
    ASSERT_TRUE(w.Open()) << w.err.str();
    TempDir& dir = w.dir;
    std::ostringstream& out = w.out;
    std::unique_ptr<PlaySession>& session = w.session;
    auto Frame = [&w] { return w.Frame(); };
    Frame();
    WriteBytes(dir / "label.json", LabelLevel("AB CDEFGHIJ", "\"big\""));
    session->CheckWatchedFiles();
    const int64_t frameBefore = session->CurrentEngine().Frame();
    const Picture shown = Frame();

    ASSERT_EQ(session->LevelErrors().size(), 1u);
    const std::string& error = session->LevelErrors()[0];
    EXPECT_NE(error.find("label.json"), std::string::npos) << error;
    EXPECT_NE(error.find("fontSize"), std::string::npos) << error;
    EXPECT_NE(out.str().find(error), std::string::npos) << "not in the log: " << out.str();
    // The old level goes on: its frames run and its label still reads "AB".
    EXPECT_EQ(session->CurrentEngine().Frame(), frameBefore + 1);
    EXPECT_GT(LeftHalfText(shown), 500);
    EXPECT_EQ(RightHalfText(shown), 0);
    // The error is on the screen: light red text in the overlay at the top.
    const int errorText = shown.Count(0, 1620, 1080, 1920, [](Pixel p) { return p.r > 200 && p.g > 100 && p.g < 170; });
    EXPECT_GT(errorText, 200);

    // Mended, the level reloads and the overlay goes.
    WriteBytes(dir / "label.json", LabelLevel("AB CDEFGHIJ", "100"));
    session->CheckWatchedFiles();
    const Picture mended = Frame();
    EXPECT_TRUE(session->LevelErrors().empty());
    EXPECT_GT(RightHalfText(mended), 500);
    EXPECT_EQ(mended.Count(0, 1620, 1080, 1920, [](Pixel p) { return p.r > 200 && p.g > 100 && p.g < 170; }), 0);
}

TEST(WindowSession, MeshesAreDrawnThroughTheCamerasCurrentProjection) {
    GB_REQUIRE_DISPLAY();
    TempDir dir;
    PlayOptions options = WatchOptions(dir, "unused");
    options.level = kSource + "/tests/window/levels/paint.json";
    std::ostringstream out, err;
    PlaySession session(options, out, err);
    ASSERT_EQ(session.Open(), 0) << err.str();
    auto isRed = [](Pixel p) { return p.r > 100 && p.g < 10 && p.b < 10; };
    // The red box at world (-1.5, -3), half-height 5 on screen: 192 pixels a unit.
    EXPECT_TRUE(isRed(DrawFrame(session).AtScreen(540 - 288, 960 - 576)));

    // A matrix set directly, as a projection blend sets one each frame: half-height 10.
    Camera* camera = Camera::Main(session.CurrentEngine().CurrentScene());
    ASSERT_NE(camera, nullptr);
    const float aspect = 1080.0f / 1920.0f;
    camera->SetProjectionMatrix(glm::ortho(-10 * aspect, 10 * aspect, -10.0f, 10.0f, 0.3f, 1000.0f));
    const Picture zoomedOut = DrawFrame(session);
    EXPECT_TRUE(isRed(zoomedOut.AtScreen(540 - 144, 960 - 288))) << zoomedOut.AtScreen(540 - 144, 960 - 288);
    EXPECT_FALSE(isRed(zoomedOut.AtScreen(540 - 288, 960 - 576))) << zoomedOut.AtScreen(540 - 288, 960 - 576);
}

void WriteSolidPng(const std::filesystem::path& file, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    ASSERT_NE(stbi_write_png(file.string().c_str(), 4, 4, 4, rgba.data(), 16), 0);
}

TEST(WatchPictures, ChangedPictureShowsInTheNextFrame) {
    GB_REQUIRE_DISPLAY();
    TempDir dir;
    WriteSolidPng(dir / "swatch.png", 200, 30, 30);
    WriteBytes(dir / "picture.json", R"({ "format": 1, "scene": "picture", "sprites": { "swatch": "swatch.png" },
      "objects": [ { "name": "Hud", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Swatch", "rect": { "size": [400, 400] }, "components": [ { "type": "UiImage", "sprite": "sprite:swatch" } ] }
      ] } ] })");
    std::ostringstream out, err;
    PlaySession session(WatchOptions(dir, "picture.json"), out, err);
    ASSERT_EQ(session.Open(), 0) << err.str();
    auto centre = [&session] { return DrawFrame(session).AtScreen(540, 960); };
    EXPECT_TRUE(Near(centre(), {200, 30, 30}, 2)) << centre();
    WriteSolidPng(dir / "swatch.png", 30, 200, 30);
    session.CheckWatchedFiles();
    EXPECT_TRUE(Near(centre(), {30, 200, 30}, 2)) << centre();
}

}  // namespace
}  // namespace gb::testing
