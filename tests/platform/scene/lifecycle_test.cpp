// Lifecycle order: Awake at creation, Start before the first Update, per-frame hooks only for
// started, enabled components on active objects, and per-hook lists decided by the class.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"

namespace gb::test {

// Runs a scene frame by frame and compares the hook calls its probes log, each as an object name,
// a dot and a hook name, with the exact order expected. The Lifecycle tests load a small level
// with active, disabled and inactive parts, then switch, move or add components between frames or
// inside hooks. The hook mask tests check, partly at compile time, which per-frame hooks a class
// overrides. The Updating tests cover components that leave the Update list and return to it.
// Frames count from 0, so expected frame numbers depend on all RunFrames calls made before.
class LifecycleProbe : public ScriptedProbe {};
GB_REGISTER_COMPONENT(LifecycleProbe) {}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A frame of 0.04 s holds exactly two fixed steps of 0.02 s, so every frame has FixedUpdate calls.
constexpr float kLongFrame = 0.04f;

// Covers each starting state: active objects with a child (A, A1, B), a disabled component on an
// active object (Off), and an inactive object whose child is inactive only through it (Asleep,
// AsleepChild). The expected call orders below follow the order of the objects here.
constexpr const char* kLevel = R"({
  "format": 1, "scene": "lifecycle",
  "objects": [
    { "id": "a", "name": "A", "components": [ { "type": "LifecycleProbe" } ],
      "children": [ { "id": "a1", "name": "A1", "components": [ { "type": "LifecycleProbe" } ] } ] },
    { "id": "b", "name": "B", "components": [ { "type": "LifecycleProbe" } ] },
    { "id": "off", "name": "Off", "components": [ { "type": "LifecycleProbe", "enabled": false } ] },
    { "id": "asleep", "name": "Asleep", "active": false, "components": [ { "type": "LifecycleProbe" } ],
      "children": [ { "id": "child", "name": "AsleepChild", "components": [ { "type": "LifecycleProbe" } ] } ] }
  ]
})";

class Lifecycle : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure inside a helper returns only from that helper. The macro makes SetUp
        // return as well, and the test body is then skipped instead of running without an engine.
        ASSERT_NO_FATAL_FAILURE(MakeEngine(kLevel));
    }
    // The path must lead to an object with a LifecycleProbe, since both results are dereferenced
    // directly.
    LifecycleProbe& ProbeOn(const char* path) { return *CurrentScene().Find(path)->GetComponent<LifecycleProbe>(); }
    // Gives one object's hook names in the order they were called. The dot is part of the prefix
    // searched for, so A does not pick up the calls of A1, nor Asleep those of AsleepChild.
    std::vector<std::string> CallsOf(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& c : Calls())
            if (c.text.rfind(name + ".", 0) == 0) out.push_back(c.text.substr(name.size() + 1));
        return out;
    }
};

TEST_F(Lifecycle, SceneLoadAwakesEveryActiveComponentBeforeAnyStart) {
    // Loading alone has run these. Off is awake though its component is disabled, while nothing
    // under Asleep is, because its object is inactive.
    EXPECT_THAT(CallTexts(), UnorderedElementsAre("A.Awake", "A1.Awake", "B.Awake", "Off.Awake"));
    RunFrames(1, kLongFrame);
    // Frame 0 held two fixed steps, but before Start nothing has a FixedUpdate.
    EXPECT_THAT(CallTexts(0),
                ElementsAre("A.Awake", "A1.Awake", "B.Awake", "Off.Awake", "A.Start", "A1.Start", "B.Start", "A.Update",
                            "A1.Update", "B.Update", "A.LateUpdate", "A1.LateUpdate", "B.LateUpdate"));
}

TEST_F(Lifecycle, EachFrameRunsFixedUpdateThenUpdateThenLateUpdate) {
    RunFrames(3, kLongFrame);
    // Starts at frame 1, since frame 0 has the Awake and Start calls and no FixedUpdate. Each
    // fixed step goes through the whole list before the next step begins, so A, A1, B appears
    // twice.
    for (int64_t frame = 1; frame < 3; ++frame) {
        EXPECT_THAT(CallTexts(frame), ElementsAre("A.FixedUpdate", "A1.FixedUpdate", "B.FixedUpdate", "A.FixedUpdate",
                                                  "A1.FixedUpdate", "B.FixedUpdate", "A.Update", "A1.Update",
                                                  "B.Update", "A.LateUpdate", "A1.LateUpdate", "B.LateUpdate"))
            << "frame " << frame;
    }
    EXPECT_EQ(CountCalls("A.Start"), 1);
}

TEST_F(Lifecycle, DisabledComponentAwakesButRunsNoOtherHookUntilEnabled) {
    RunFrames(3, kLongFrame);
    EXPECT_THAT(CallsOf("Off"), ElementsAre("Awake"));

    ProbeOn("Off").SetEnabled(true);
    // These are frames 3 and 4, as three frames ran before. Frame 3 has no FixedUpdate for Off,
    // and frame 4 has two.
    RunFrames(2, kLongFrame);
    // Enabled between frames 2 and 3: Start in frame 3 (after that frame's fixed steps), then every hook.
    EXPECT_THAT(CallsOf("Off"), ElementsAre("Awake", "Start", "Update", "LateUpdate", "FixedUpdate", "FixedUpdate",
                                            "Update", "LateUpdate"));
    EXPECT_THAT(FramesOf("Off.Start"), ElementsAre(3));

    ProbeOn("Off").SetEnabled(false);
    RunFrames(2, kLongFrame);
    ProbeOn("Off").SetEnabled(true);
    RunFrames(1, kLongFrame);
    EXPECT_EQ(CountCalls("Off.Start"), 1) << "a component starts once, however often it is re-enabled";
    // Frames 5 and 6 ran while it was disabled, and frame 7 after it was enabled again.
    EXPECT_THAT(FramesOf("Off.Update"), ElementsAre(3, 4, 7));
}

TEST_F(Lifecycle, InactiveObjectRunsNothingUntilActivated) {
    RunFrames(3, kLongFrame);
    // Unlike a disabled component, one on an inactive object does not even get Awake.
    EXPECT_THAT(CallsOf("Asleep"), IsEmpty());
    EXPECT_THAT(CallsOf("AsleepChild"), IsEmpty());

    CurrentScene().Find("Asleep")->SetActive(true);
    // Awake runs inside SetActive, for the object and the child that was inactive through it.
    EXPECT_THAT(CallsOf("Asleep"), ElementsAre("Awake"));
    EXPECT_THAT(CallsOf("AsleepChild"), ElementsAre("Awake"));
    RunFrames(1, kLongFrame);
    EXPECT_THAT(CallsOf("Asleep"), ElementsAre("Awake", "Start", "Update", "LateUpdate"));

    CurrentScene().Find("Asleep")->SetActive(false);
    RunFrames(2, kLongFrame);
    CurrentScene().Find("Asleep")->SetActive(true);
    // Having started in frame 3, the child gets its fixed steps at once in this frame, before
    // Update.
    RunFrames(1, kLongFrame);
    EXPECT_THAT(CallsOf("AsleepChild"), ElementsAre("Awake", "Start", "Update", "LateUpdate", "FixedUpdate",
                                                    "FixedUpdate", "Update", "LateUpdate"))
        << "reactivation neither wakes nor starts again; the frames inactive ran nothing";
}

// The start pass looks through the waiting components only when one may have become able to
// start: one enabled or woken by a Start in that very pass, after its turn in the list, is still
// taken in the next pass.
TEST_F(Lifecycle, ComponentsMadeStartableDuringTheStartPassStartInTheNextFrame) {
    RunFrames(2, kLongFrame);  // the level's components have started; Off and Asleep wait
    auto& enabler = AddProbe("Enabler");
    // Runs inside the start pass of frame 2, the enabler's first frame.
    enabler.onStart = [this](ScriptedProbe&) {
        ProbeOn("Off").SetEnabled(true);
        CurrentScene().Find("Asleep")->SetActive(true);
    };
    RunFrames(3, kLongFrame);
    ASSERT_THAT(FramesOf("Enabler.Start"), ElementsAre(2));
    EXPECT_THAT(FramesOf("Off.Start"), ElementsAre(3)) << "Off waits ahead of the enabler in the list";
    EXPECT_THAT(FramesOf("Asleep.Start"), ElementsAre(3));
    EXPECT_THAT(FramesOf("AsleepChild.Start"), ElementsAre(3));
}

TEST_F(Lifecycle, LeavingAnInactiveParentWakesTheObjectAndReturningStopsIt) {
    SceneObject& child = *CurrentScene().Find("Asleep/AsleepChild");
    // As a root the object no longer has an inactive ancestor, so it becomes active, and Awake
    // runs inside SetParent.
    child.SetParent(nullptr);
    EXPECT_THAT(CallsOf("AsleepChild"), ElementsAre("Awake"));
    RunFrames(1, kLongFrame);
    // Under Asleep again it is inactive once more, so the second frame adds no calls to the list
    // below.
    child.SetParent(CurrentScene().Find("Asleep"));
    RunFrames(1, kLongFrame);
    EXPECT_THAT(CallsOf("AsleepChild"), ElementsAre("Awake", "Start", "Update", "LateUpdate"));
}

TEST_F(Lifecycle, ComponentAddedInsideAFrameAwakesAtOnceAndStartsNextFrame) {
    engine->Time().fixedDeltaTime = 0;  // no fixed steps: the frames hold only the passes under test
    RunFrames(1);
    // Added after frame 0, so both adders start in frame 1 and act in frame 2, when they are long
    // in the lists.
    auto& spawner = AddProbe("Spawner");
    spawner.onUpdate = [](ScriptedProbe& self) {
        // The frame check makes it spawn just once; otherwise every Update would add another
        // object.
        if (self.GetScene().Frame() == 2) self.GetScene().CreateObject("Spawned").AddComponent<ScriptedProbe>();
    };
    auto& late = AddProbe("LateAdder");
    late.onLateUpdate = [](ScriptedProbe& self) {
        // The new probe sits on the same object, so its calls are logged under the name LateAdder
        // too.
        if (self.GetScene().Frame() == 2) self.Object().AddComponent<ScriptedProbe>();
    };
    RunFrames(3);

    // Spawned wakes in the middle of the Update pass, yet gets neither Update nor LateUpdate in
    // this frame. The last entry is the Awake of the second LateAdder probe.
    EXPECT_THAT(CallTexts(2), ElementsAre("A.Update", "A1.Update", "B.Update", "Spawner.Update", "Spawned.Awake",
                                          "LateAdder.Update", "A.LateUpdate", "A1.LateUpdate", "B.LateUpdate",
                                          "Spawner.LateUpdate", "LateAdder.LateUpdate", "LateAdder.Awake"))
        << "Awake runs inside AddComponent; a component added during a pass joins in the next one, after its Start";
    // Both new components start before any Update and then run after the older ones, in the order
    // they were added, which is why LateAdder appears twice in each pass.
    EXPECT_THAT(CallTexts(3), ElementsAre("Spawned.Start", "LateAdder.Start", "A.Update", "A1.Update", "B.Update",
                                          "Spawner.Update", "LateAdder.Update", "Spawned.Update", "LateAdder.Update",
                                          "A.LateUpdate", "A1.LateUpdate", "B.LateUpdate", "Spawner.LateUpdate",
                                          "LateAdder.LateUpdate", "Spawned.LateUpdate", "LateAdder.LateUpdate"));
}

// --- Per-hook lists ---------------------------------------------------------------------------

class HooklessProbe : public Component {
public:
    void Awake() override {}
    void Start() override {}
    void OnDestroy() override {}
};
class UpdateOnlyProbe : public Component {
public:
    void Update() override { ++updates; }
    int updates = 0;
};
// Overrides only LateUpdate itself; its Update comes from the base class.
class InheritedUpdateProbe : public UpdateOnlyProbe {
public:
    void LateUpdate() override {}
};
class PhysicsHooksProbe : public Component {
public:
    void FixedUpdate() override {}
    void OnCollisionEnter(const Collision&) override {}
    void OnTriggerEnter(Collider&) override {}
};
class PointerHookProbe : public Component {
public:
    void OnDrop(PointerEvent&) override {}
};
class RegisteredHooklessProbe : public Component {
public:
    void Start() override {}
};

// The mask is a constant worked out from the class alone, with one bit for each per-frame, physics
// or pointer hook that is overridden. A wrong mask stops the build here.
static_assert(HookMaskOf<Component>() == 0);
static_assert(HookMaskOf<HooklessProbe>() == 0, "Awake, Start and OnDestroy are not per-frame hooks");
static_assert(HookMaskOf<UpdateOnlyProbe>() == kHookUpdate);
static_assert(HookMaskOf<InheritedUpdateProbe>() == (kHookUpdate | kHookLateUpdate),
              "an override inherited from a base between counts");
static_assert(HookMaskOf<PhysicsHooksProbe>() == (kHookFixedUpdate | kHookCollisionEnter | kHookTriggerEnter));
static_assert(HookMaskOf<PointerHookProbe>() == kHookDrop, "each pointer handler has its own bit");
// This is why the call lists in these tests hold no other per-frame hook than these three.
static_assert(HookMaskOf<ScriptedProbe>() == (kHookUpdate | kHookLateUpdate | kHookFixedUpdate));

class HookLists : public EmptySceneTest {};

TEST_F(HookLists, ComponentsCarryTheirClassMaskWhetherRegisteredOrNot) {
    SceneObject& o = CurrentScene().CreateObject("Holder");
    ASSERT_EQ(ClassOf<RegisteredHooklessProbe>().name, "RegisteredHooklessProbe") << "the registered class is used";
    // Reads the mask from the component itself, which must agree with the class masks asserted
    // above, with or without registration.
    EXPECT_EQ(o.AddComponent<HooklessProbe>().HookMask(), 0u);
    EXPECT_EQ(o.AddComponent<RegisteredHooklessProbe>().HookMask(), 0u);
    EXPECT_EQ(o.AddComponent<InheritedUpdateProbe>().HookMask(), kHookUpdate | kHookLateUpdate);
}

TEST_F(HookLists, InheritedUpdateOverrideIsCalledEveryFrame) {
    auto& inherited = CurrentScene().CreateObject("Holder").AddComponent<InheritedUpdateProbe>();
    RunFrames(5);
    // Start comes before Update within frame 0, so all five frames count.
    EXPECT_EQ(inherited.updates, 5);
}

// A component resting out of the Update list (SetUpdating) misses only Update, and comes back at
// its place among the others, whenever it asks.
class Updating : public EmptySceneTest {
protected:
    void SetUp() override {
        EmptySceneTest::SetUp();
        for (const char* name : {"A", "B", "C"}) probes.push_back(&AddProbe(name));
        // This uses up frame 0, so the first frame a test runs itself is frame 1.
        RunFrames(1);  // every probe started
    }
    // The dot in the suffix keeps LateUpdate and FixedUpdate out. The name is what stands before
    // the first dot, so B.Update gives B.
    std::vector<std::string> UpdatesIn(int64_t frame) {
        std::vector<std::string> out;
        for (const std::string& text : CallTexts(frame))
            if (text.ends_with(".Update")) out.push_back(text.substr(0, text.find('.')));
        return out;
    }
    ScriptedProbe& A() { return *probes[0]; }
    ScriptedProbe& B() { return *probes[1]; }
    ScriptedProbe& C() { return *probes[2]; }
    std::vector<ScriptedProbe*> probes;
};

TEST_F(Updating, ARestingComponentMissesOnlyUpdateAndComesBackAtItsPlace) {
    B().SetUpdating(false);
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(1), ElementsAre("A", "C"));
    // Resting takes it off the Update list only; its other hooks go on.
    EXPECT_THAT(CallTexts(1), ::testing::Contains("B.LateUpdate"));
    EXPECT_FALSE(B().Updating());

    B().SetUpdating(true);
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(2), ElementsAre("A", "B", "C")) << "in the order they joined, not at the end";
}

TEST_F(Updating, AChangeAskedDuringTheUpdatePassTakesEffectFromTheNextPass) {
    C().SetUpdating(false);
    // A sends B to rest and calls C back; B sends itself to rest the next frame.
    A().onUpdate = [this](ScriptedProbe&) {
        // Limits the requests to frame 1, so that A does not undo the later steps of the test.
        if (engine->Frame() == 1) {
            B().SetUpdating(false);
            C().SetUpdating(true);
        }
    };
    RunFrames(1);
    // A runs first, yet B still gets its Update and C does not: the pass under way keeps the list
    // it began with.
    EXPECT_THAT(UpdatesIn(1), ElementsAre("A", "B"));
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(2), ElementsAre("A", "C"));

    B().SetUpdating(true);
    // B asks for rest from inside its own Update, so it runs in frame 3 and is gone in frame 4.
    B().onUpdate = [](ScriptedProbe& self) { self.SetUpdating(false); };
    RunFrames(2);
    EXPECT_THAT(UpdatesIn(3), ElementsAre("A", "B", "C"));
    EXPECT_THAT(UpdatesIn(4), ElementsAre("A", "C"));
}

TEST_F(Updating, RestingAndDisabledAreTwoSwitches) {
    B().SetUpdating(false);
    B().SetEnabled(false);
    // Order matters here: the rest ends while B is disabled, so the next frame shows that each
    // switch alone can hold Update back.
    B().SetUpdating(true);
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(1), ElementsAre("A", "C")) << "back in the list, but disabled";
    B().SetEnabled(true);
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(2), ElementsAre("A", "B", "C"));
    B().SetUpdating(false);
    // Turning the component off and on must leave the resting switch as it was.
    B().SetEnabled(false);
    B().SetEnabled(true);
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(3), ElementsAre("A", "C")) << "enabling again does not end its rest";
}

TEST_F(Updating, AComponentMadeRestingJoinsAfterTheOthersWhenItWakes) {
    B().SetUpdating(false);
    ScriptedProbe& d = AddProbe("D");
    // D is sent to rest before its first frame, so it has never had a turn in the Update list.
    d.SetUpdating(false);
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(1), ElementsAre("A", "C"));
    // D is called back before B, yet B comes first in the next frame: the place depends on when a
    // component was added, not on when it wakes.
    d.SetUpdating(true);
    B().SetUpdating(true);
    RunFrames(1);
    EXPECT_THAT(UpdatesIn(2), ElementsAre("A", "B", "C", "D"));
    // A component that asks to rest during the pass and is destroyed in the same frame.
    B().onUpdate = [this](ScriptedProbe& self) {
        self.SetUpdating(false);
        // The request to rest is still waiting when the object is destroyed, so handling it must
        // cope with a component that is going away. B must not be used after this frame.
        CurrentScene().Destroy(self.Object());
    };
    RunFrames(2);
    EXPECT_THAT(UpdatesIn(3), ElementsAre("A", "B", "C", "D"));
    EXPECT_THAT(UpdatesIn(4), ElementsAre("A", "C", "D"));
}

}  // namespace

// Stands outside the unnamed namespace, whose members are still found here by their plain names.
GB_REGISTER_COMPONENT(RegisteredHooklessProbe) {}

}  // namespace gb::test
