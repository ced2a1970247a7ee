// The progress bar: fill from the tracked object's z, completion at 0.999, and the warning while
// no end position has arrived.
#include "tests/flow/flow_test_support.hpp"

namespace gb::flowtest {
namespace {

// A bare level: the manager, the bar and a tracked object that the test moves by hand.
const char* kBarLevel = R"({
  "format": 1, "scene": "bar",
  "objects": [
    { "id": "level", "name": "Level", "components": [
        { "type": "LevelManager" }, { "type": "CanvasManager" },
        { "type": "LevelBarTracking", "FillBar": "component:bar/UiImage", "playerToTrack": "object:player" } ] },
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
        std::string text = kBarLevel;
        Replace(text, "FILL", std::to_string(fill));
        Replace(text, "END", endPoint ? R"(, { "name": "End", "position": [0, 0, )" + std::to_string(endZ) +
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

}  // namespace
}  // namespace gb::flowtest
