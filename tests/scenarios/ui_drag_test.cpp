// A world-space board with two draggable images and a HUD button, played through `gridbrawl sim`
// with a scripted pointer: the log shows the drags and drops frame by frame, the dump where the
// images ended up and what the button did.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/tests/scenarios/ui_drag.json";
const std::string kInput = std::string(GB_SOURCE_DIR) + "/tests/scenarios/ui_drag.input";

class UiDragRun : public ::testing::Test {
public:
    void SetUp() override {
        run = RunSim(dir, {"--level", kLevel, "--input", kInput, "--frames", "60"}, 59);
        ASSERT_EQ(run.result.status, 0) << run.err;
    }
    std::vector<std::string> LinesWith(const std::string& text) const { return run.LinesWith(text); }
    const nlohmann::json& Object(const std::string& path) const { return run.Object(path); }
    const nlohmann::json& Fields(const std::string& path, const std::string& type) const {
        return run.Fields(path, type);
    }

    TempDir dir;
    SimRun run;
    const CommandResult& result = run.result;
    const nlohmann::json& dump = run.dump;
    const std::vector<std::string>& lines = run.lines;
};

TEST_F(UiDragRun, LogShowsEachDragBeginDropAndEndInItsFrame) {
    EXPECT_EQ(LinesWith("drag begin"), (std::vector<std::string>{"12 INFO drag begin Red", "32 INFO drag begin Blue"}));
    // The drop reaches Blue, under the pointer, before Red's drag ends; Blue's drop lands on the
    // backdrop, which receives nothing.
    EXPECT_EQ(LinesWith("drop "), (std::vector<std::string>{"15 INFO drop Red on Blue"}));
    EXPECT_EQ(LinesWith("drag end"), (std::vector<std::string>{"15 INFO drag end Red", "35 INFO drag end Blue"}));
    const auto drop = std::find(lines.begin(), lines.end(), "15 INFO drop Red on Blue");
    const auto end = std::find(lines.begin(), lines.end(), "15 INFO drag end Red");
    EXPECT_LT(drop, end);
    EXPECT_TRUE(LinesWith("ERROR").empty()) << result.out;
}

TEST_F(UiDragRun, DumpShowsTheImagesWhereThePointerLeftThem) {
    // Red moved with the pointer from pixel 252 to 828: three units right, onto Blue's old spot.
    const auto& red = Object("Board/Red");
    EXPECT_NEAR(red["position"][0].get<double>(), 1.5, 1e-4);
    EXPECT_NEAR(red["position"][1].get<double>(), 0.0, 1e-4);
    const auto& blue = Object("Board/Blue");
    EXPECT_NEAR(blue["position"][0].get<double>(), 1.5, 1e-4);
    EXPECT_NEAR(blue["position"][1].get<double>(), 3.0, 1e-4);
    EXPECT_EQ(Fields("Board/Red", "Draggable")["m_dragging"], false);
    // The pointer passes through a dragged image only while it is dragged.
    EXPECT_EQ(Fields("Board/Red", "FadeGroup")["blocksRaycasts"], true);
    EXPECT_EQ(Fields("Board/Blue", "FadeGroup")["blocksRaycasts"], true);
}

TEST_F(UiDragRun, HudButtonAboveTheBoardRunsItsBinding) {
    EXPECT_EQ(Fields("Hud/Meter", "UiImage")["fillAmount"], 0.25);
    const auto& onClick = Fields("Hud/Button", "Button")["onClick"];
    ASSERT_EQ(onClick.size(), 1u);
    EXPECT_EQ(onClick[0]["call"], "SetFillAmount");
    EXPECT_EQ(onClick[0]["target"], "component:" + std::to_string(Object("Hud/Meter")["uid"].get<int>()) + "/UiImage");
}

TEST_F(UiDragRun, CameraDumpsItsProjection) {
    // Orthographic, half-height 5, aspect 0.5625: x scaled by 1 / 2.8125, y by 1 / 5.
    const auto& projection = Fields("Main Camera", "Camera")["projectionMatrix"];
    ASSERT_EQ(projection.size(), 16u);
    EXPECT_NEAR(projection[0].get<double>(), 1 / 2.8125, 1e-6);
    EXPECT_NEAR(projection[5].get<double>(), 0.2, 1e-6);
    EXPECT_EQ(projection[15], 1.0);
}

}  // namespace
}  // namespace gb::testing
