// The progress bar: fill from the tracked object's coordinate along the bar's axis (z unless
// configured), completion at 0.999, the warning while no end position has arrived, and the
// hand-over of the tracking to an object made later.
#include <optional>
#include <ostream>
#include <vector>

#include "tests/flow/flow_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::flowtest {
namespace {

// A bare level: the manager, the bar and a tracked object that the test moves by hand.
const char* kBarLevel = R"({
  "format": 1, "scene": "bar",
  "objects": [
    { "id": "level", "name": "Level", "components": [
        { "type": "LevelManager" }, { "type": "CanvasManager" },
        { "type": "LevelBarTracking", "FillBar": "component:bar/UiImage", "playerToTrack": "object:player"AXIS } ] },
    { "id": "player", "name": "Player" },
    { "id": "bar", "name": "Bar", "components": [ { "type": "UiImage", "fillAmount": FILL } ] }
    END
  ]
})";

void Replace(std::string& text, const std::string& what, const std::string& with) {
    text.replace(text.find(what), what.size(), with);
}

class LevelBarTrackingTest : public FlowTest {
public:
    void BootBar(bool endPoint, float endZ = 100, float fill = 0) {
        BootBarOn("", endPoint ? std::optional<Vec3>(Vec3{0, 0, endZ}) : std::nullopt, fill);
    }
    // `axis` empty leaves the bar's axis out of the level data.
    void BootBarOn(const std::string& axis, std::optional<Vec3> end, float fill = 0) {
        std::string text = kBarLevel;
        Replace(text, "AXIS", axis.empty() ? "" : R"(, "c_Axis": ")" + axis + "\"");
        Replace(text, "FILL", std::to_string(fill));
        Replace(text, "END", end ? R"(, { "name": "End", "position": [)" + std::to_string(end->x) + ", " +
                                       std::to_string(end->y) + ", " + std::to_string(end->z) +
                                       R"(], "components": [ { "type": "EndPointRequest" } ] })"
                                 : "");
        auto r = LoadLevelText(text, "bar.json", ".");
        ASSERT_TRUE(r.level) << r.errors.front();
        engine.reset();
        engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(r.level)), nullptr);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
    }
    float Fill() { return S().Find("Bar")->GetComponent<UiImage>()->FillAmount(); }
    void PlayerAt(float z) {
        S().Find("Player")->SetPosition({0, 0, z});
        Frames();
    }
};

TEST_F(LevelBarTrackingTest, FillFollowsTheTrackedZHeldToRange) {
    BootBar(true);
    Frames();
    for (auto [z, fill] : {std::pair{50.0f, 0.5f}, std::pair{120.0f, 1.0f}, std::pair{-10.0f, 0.0f},
                           std::pair{25.0f, 0.25f}}) {
        PlayerAt(z);
        EXPECT_FLOAT_EQ(Fill(), fill) << "z " << z;
    }
    EXPECT_EQ(engine->GetLog().Count(LogLevel::Warning, "Tracking not working as there isnt an assigned end position"), 0);
}

TEST_F(LevelBarTrackingTest, CompletesInTheFirstFrameTheFillReachesPoint999) {
    BootBar(true);
    Bar().c_AutomaticallyCallFinish = true;
    Frames();
    PlayerAt(99.8f);
    EXPECT_FALSE(Manager().m_CondisionAlreadyCalled);
    PlayerAt(99.95f);
    EXPECT_TRUE(Manager().m_CondisionAlreadyCalled);
    EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), 1);
    Frames(10);  // the bar keeps calling; the manager takes the first outcome only
    EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), 1);
}

TEST_F(LevelBarTrackingTest, NoEndPointWarnsEveryFrameAndKeepsTheBar) {
    BootBar(false);
    Frames(5);
    PlayerAt(50);
    EXPECT_EQ(engine->GetLog().Count(LogLevel::Warning, "Tracking not working as there isnt an assigned end position"), 6);
    EXPECT_EQ(Fill(), 0);
}

TEST_F(LevelBarTrackingTest, NoEndPointWithAFullConfiguredBarCompletesAtOnce) {
    BootBar(false, 100, 0.999f);
    Bar().c_AutomaticallyCallFinish = true;
    Frames();
    EXPECT_EQ(Logged("TRACKING LEVEL COMPLETED"), 1);
}

TEST_F(LevelBarTrackingTest, AnEndBeforeTheBarsFirstFrameMeasuresFromTheTrackedStart) {
    BootBar(false);
    S().Find("Player")->SetPosition({0, 0, 40});
    Bar().AssignEndPoint(100);  // before the bar's first frame
    S().Find("Player")->SetPosition({0, 0, 45});
    Frames();
    EXPECT_FLOAT_EQ(Bar().m_StartPos, 40) << "the start is taken when the end arrives, and kept";
    EXPECT_FLOAT_EQ(Bar().m_totalDistance, 60);
    PlayerAt(70);
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
}

TEST_F(LevelBarTrackingTest, AnEndAtTheStartLeavesTheBarEmptyAndWarnsOnce) {
    BootBar(false, 100, 0.5f);
    Bar().c_AutomaticallyCallFinish = true;
    Frames();
    Bar().AssignEndPoint(0);
    Bar().AssignEndPoint(0);
    for (float z : {0.0f, 5.0f, -1.0f}) {
        PlayerAt(z);
        EXPECT_EQ(Fill(), 0.0f) << "z " << z;
    }
    EXPECT_FALSE(Manager().m_CondisionAlreadyCalled) << "an empty bar completes nothing";
    int warnings = 0;
    for (const LogLine& line : engine->GetLog().Captured())
        warnings += line.level == LogLevel::Warning && line.text.find("at the tracked object's start") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

using testing::CaseName;
using testing::NamedCase;

const char* kNoDistance =
    "LevelBarTracking: the end position is at the tracked object's start, so there is no distance to fill; the bar "
    "stays empty. Place the end point away from the start.";

// ---- The bar's axis: the fill follows the configured coordinate and no other ----

struct BarAxisCase : NamedCase {
    const char* axis;  // "" leaves the axis out (z)
    Vec3 end;
    struct Step {
        Vec3 at;
        float fill;
    };
    std::vector<Step> steps;  // the tracked object starts at the origin
};

class LevelBarTrackingAxis : public LevelBarTrackingTest, public ::testing::WithParamInterface<BarAxisCase> {};

TEST_P(LevelBarTrackingAxis, FillsByTheAxisCoordinateAndIgnoresTheOthers) {
    const BarAxisCase& c = GetParam();
    BootBarOn(c.axis, c.end);
    Frames();
    for (const auto& step : c.steps) {
        S().Find("Player")->SetPosition(step.at);
        Frames();
        EXPECT_FLOAT_EQ(Fill(), step.fill) << "at " << step.at.x << ", " << step.at.y << ", " << step.at.z;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Axes, LevelBarTrackingAxis,
    ::testing::Values(
        // The end stands 100 along x and 7 along z: only x counts, however far the object goes in z.
        BarAxisCase{{"XFillsByXIgnoringZ"}, "x", {100, 0, 7},
                    {{{50, 0, 90}, 0.5f}, {{25, 3, -40}, 0.25f}, {{120, 0, 7}, 1}, {{-5, 0, 100}, 0}}},
        // An end behind the start on x fills as the object backs away along x.
        BarAxisCase{{"XTowardsAnEndBehindTheStart"}, "x", {-40, 0, 0}, {{{-10, 0, 0}, 0.25f}, {{10, 0, -40}, 0}}},
        // Left out, the axis is z: x and y moves leave the bar alone.
        BarAxisCase{{"DefaultZIgnoresX"}, "", {80, 0, 100}, {{{80, 0, 0}, 0}, {{-30, 5, 50}, 0.5f}}},
        BarAxisCase{{"ExplicitZAsTheDefault"}, "z", {80, 0, 100}, {{{80, 0, 0}, 0}, {{-30, 5, 50}, 0.5f}}}),
    CaseName);

// ---- Tracking handed over to an object made during the level ----

struct HandOverCase : NamedCase {
    bool endBeforeHandOver;  // else the end arrives after it
};

class LevelBarTrackingHandOver : public LevelBarTrackingTest, public ::testing::WithParamInterface<HandOverCase> {};

// The bar tracks the standing Player on x until a Vehicle made at x 60 takes over: from then the
// fill runs from 60 to the end at 100, and the Player's moves no longer count.
TEST_P(LevelBarTrackingHandOver, MeasuresFromTheNewObjectsStart) {
    BootBarOn("x", std::nullopt);
    Frames();
    if (GetParam().endBeforeHandOver) {
        Bar().AssignEndPoint(100);
        S().Find("Player")->SetPosition({30, 0, 0});
        Frames();
        EXPECT_FLOAT_EQ(Fill(), 0.3f);
    }
    SceneObject& vehicle = S().CreateObject("Vehicle");
    vehicle.SetPosition({60, 0, 0});
    Bar().TrackFrom(Ref<SceneObject>(vehicle));
    if (!GetParam().endBeforeHandOver) Bar().AssignEndPoint(100);
    Frames();
    EXPECT_FLOAT_EQ(Bar().m_StartPos, 60);
    EXPECT_FLOAT_EQ(Bar().m_totalDistance, 40);
    EXPECT_FLOAT_EQ(Fill(), 0);
    vehicle.SetPosition({80, 0, -20});
    S().Find("Player")->SetPosition({100, 0, 0});
    Frames();
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
    EXPECT_EQ(Logged(kNoDistance), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, LevelBarTrackingHandOver,
                         ::testing::Values(HandOverCase{{"EndKnownBeforeTheHandOver"}, true},
                                           HandOverCase{{"EndArrivesAfterTheHandOver"}, false}),
                         CaseName);

// A vehicle made where the end already stands leaves no distance: the bar stays empty and says so.
TEST_F(LevelBarTrackingTest, AHandOverToAnObjectAtTheEndLeavesTheBarEmptyAndWarns) {
    BootBarOn("x", Vec3{100, 0, 0});
    Frames();
    SceneObject& vehicle = S().CreateObject("Vehicle");
    vehicle.SetPosition({100, 0, 0});
    Bar().TrackFrom(Ref<SceneObject>(vehicle));
    Frames();
    EXPECT_EQ(Fill(), 0.0f);
    EXPECT_EQ(Logged(kNoDistance), 1);
}

}  // namespace
}  // namespace gb::flowtest
