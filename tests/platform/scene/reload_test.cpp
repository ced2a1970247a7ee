// Scene reload: a reload asked for in frame F builds a complete fresh scene from the same level
// data before frame F+1; only the settings store carries over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"

namespace gb::test {

// Carries one field of each kind the reload checks: a configured value, a reference to another
// object, and a counter the level gives no value for. Changes made to them at run time must not
// reach the fresh scene.
class ReloadProbe : public ScriptedProbe {
public:
    // Registered by name below, because Invoke looks the operation up as the string "Bump".
    void Bump() { Record(*this, "Bump"); }
    float c_Speed = 1;
    Ref<SceneObject> partner;
    int m_Count = 0;
};
GB_REGISTER_COMPONENT(ReloadProbe) {
    cls.Field("c_Speed", &ReloadProbe::c_Speed);
    cls.Field("partner", &ReloadProbe::partner);
    cls.Field("m_Count", &ReloadProbe::m_Count, FieldRole::Runtime);
    cls.Operation("Bump", &ReloadProbe::Bump);
}

namespace {

using ::testing::ElementsAre;

// Builds three objects: A, B and BChild. A refers to b, which comes later in the list, so
// references have to resolve whatever the order. c_Speed is 4 so that a reloaded value differs
// both from the default 1 and from the 9 the first test writes.
constexpr const char* kLevel = R"({
  "format": 1, "scene": "arena",
  "objects": [
    { "id": "a", "name": "A", "components": [ { "type": "ReloadProbe", "c_Speed": 4, "partner": "object:b" } ] },
    { "id": "b", "name": "B", "children": [ { "name": "BChild" } ] }
  ]
})";

// Has no end of its own, so only the teardown of its scene can stop it. It holds the scene by
// reference and must not be resumed once that scene is gone.
FrameRoutine TickForever(const Scene& scene) {
    for (;;) {
        Record(scene, "old routine");
        co_await NextFrame{};
    }
}

class Reload : public EngineTest {
protected:
    // The base SetUp clears the call record first; after MakeEngine it would wipe the Awake calls
    // of the first load. The wrapper is needed because a failed ASSERT inside MakeEngine returns
    // only from MakeEngine.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeEngine(kLevel));
    }
    // Looks A up afresh in the current scene on each call, so after a reload it gives the new
    // probe.
    ReloadProbe& ProbeA() { return *CurrentScene().Find("A")->GetComponent<ReloadProbe>(); }
    // The load of frame 0 is included because MakeEngine turns log capture on before it loads the
    // first scene.
    std::vector<int64_t> LoadLogFrames() const {
        std::vector<int64_t> frames;
        for (const auto& line : engine->GetLog().Captured())
            if (line.text == "scene loaded: arena") frames.push_back(line.frame);
        return frames;
    }
};

TEST_F(Reload, ReloadAskedInAFrameGivesAFreshSceneInTheNext) {
    RunFrames(3);
    // This plain reference dies with the old scene; after the reload only the Refs taken below may
    // be asked about the old objects.
    ReloadProbe& old = ProbeA();
    old.c_Speed = 9;
    old.m_Count = 5;
    CurrentScene().CreateObject("Extra");
    CurrentScene().Find("B")->name = "Renamed";
    old.StartRoutine(TickForever(CurrentScene()));
    // 0.05 s is three frames of kFrame, so this call is still pending when the scene is replaced.
    old.Invoke("Bump", 0.05f);
    const Ref<SceneObject> oldA = old.Object(), oldPartner = old.partner;
    const Ref<ReloadProbe> oldProbe = old;
    old.onUpdate = [](ScriptedProbe& self) { self.GetScene().GetServices().loader->RequestSceneLoad("arena"); };
    RunFrames(1);  // frame 3 asks

    EXPECT_FALSE(oldA);
    EXPECT_FALSE(oldPartner);
    EXPECT_FALSE(oldProbe);
    EXPECT_EQ(CurrentScene().Find("Extra"), nullptr);
    // A, B and BChild; a surviving "Extra" would make it four.
    EXPECT_EQ(CurrentScene().ObjectCount(), 3u);
    ASSERT_NE(CurrentScene().Find("B/BChild"), nullptr);
    ReloadProbe& fresh = ProbeA();
    EXPECT_EQ(fresh.c_Speed, 4.0f);
    EXPECT_EQ(fresh.m_Count, 0);
    EXPECT_EQ(fresh.partner.Get(), CurrentScene().Find("B"));
    EXPECT_THAT(FramesOf("A.Awake"), ElementsAre(0, 4)) << "the new scene wakes before frame 4";
    EXPECT_THAT(FramesOf("old routine"), ElementsAre(3));

    RunFrames(2);
    EXPECT_THAT(FramesOf("A.Start"), ElementsAre(0, 4));
    EXPECT_THAT(FramesOf("old routine"), ElementsAre(3)) << "the old scene's routines went with it";
    EXPECT_EQ(CountCalls("A.OnDestroy"), 0) << "a reload tears down without hooks";
}

TEST_F(Reload, OnlyTheSettingsStoreCarriesOver) {
    engine->Store().SetInt("best", 7);
    ProbeA().Store().SetFloat("volume", 0.25f);
    // Asked from outside a frame here, where the first test asks from inside an Update.
    ASSERT_TRUE(engine->RequestSceneLoad("arena"));
    RunFrames(1);
    EXPECT_EQ(engine->Store().GetInt("best"), 7);
    EXPECT_EQ(ProbeA().Store().GetFloat("volume"), 0.25f);
}

// Two frames run as 0 and 1, so the double request falls before frame 2 and the new scene is
// stamped 3, the frame about to run. Frames 3 to 5 pass, the next request is served after frame 6,
// and that load is stamped 7.
TEST_F(Reload, EachLoadLogsItsSceneStampedWithItsFrame) {
    RunFrames(2);
    engine->RequestSceneLoad("arena");
    engine->RequestSceneLoad("arena");
    RunFrames(1);  // frame 2 asked twice: one reload
    RunFrames(3);
    engine->RequestSceneLoad("arena");
    RunFrames(1);  // frame 6
    EXPECT_THAT(LoadLogFrames(), ElementsAre(0, 3, 7));
    EXPECT_THAT(FramesOf("A.Awake"), ElementsAre(0, 3, 7));
}

TEST_F(Reload, AnotherScenesNameIsRefused) {
    RunFrames(1);
    const Scene* before = &CurrentScene();
    EXPECT_FALSE(engine->RequestSceneLoad("elsewhere"));
    // Gives a wrongly accepted request the frame it would need to take effect.
    RunFrames(1);
    EXPECT_EQ(&CurrentScene(), before);
    EXPECT_EQ(
        engine->GetLog().Count(LogLevel::Error, "LoadScene: no scene named \"elsewhere\" (this level is \"arena\")"),
        1);
    // Backs up the pointer check, since a new scene could happen to get the old address.
    EXPECT_THAT(LoadLogFrames(), ElementsAre(0));
}

}  // namespace
}  // namespace gb::test
