// Routines: the first step runs inside StartRoutine, a one-frame wait resumes in the next frame's
// routine phase, waits count scaled time, and a routine stops with its owner or when told to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::test {

class RoutineProbe : public ScriptedProbe {
public:
    void StartTicker();
    RoutineId idA = 0, idB = 0;
};
GB_REGISTER_COMPONENT(RoutineProbe) { cls.Operation("StartTicker", &RoutineProbe::StartTicker); }

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The routines record into the test's call list through the scene, not through their owner,
// so that a routine that outlived its owner shows up as a record instead of a crash.
FrameRoutine Tick(const Scene& scene, std::string label) {
    for (;;) {
        Record(scene, label);
        co_await NextFrame{};
    }
}

FrameRoutine RecordOnce(const Scene& scene) {
    Record(scene, "once");
    co_return;
}

FrameRoutine WaitThenRecord(const Scene& scene, double seconds) {
    co_await WaitSeconds{seconds};
    Record(scene, "waited");
}

FrameRoutine LaunchTickerNextFrame(RoutineProbe& owner) {
    co_await NextFrame{};
    owner.StartRoutine(Tick(owner.GetScene(), "tick"));
}

enum class StopInside { No, Own, All, Deactivate };

// Ticks like Tick; in `stopFrame`, after recording, it stops itself, or all of its owner's
// routines, or deactivates its owner's object.
FrameRoutine TickAndStop(RoutineProbe& owner, std::string label, int64_t stopFrame, StopInside how) {
    for (;;) {
        Record(owner.GetScene(), label);
        if (owner.GetScene().Frame() == stopFrame) {
            if (how == StopInside::Own) owner.StopRoutine(owner.idA);
            if (how == StopInside::All) owner.StopAllRoutines();
            if (how == StopInside::Deactivate) owner.Object().SetActive(false);
        }
        co_await NextFrame{};
    }
}

// One run per cycle: wait, record, start the next run, end.
FrameRoutine Cycle(RoutineProbe& owner, double seconds) {
    if (seconds < 0)
        co_await NextFrame{};
    else
        co_await WaitSeconds{seconds};
    Record(owner.GetScene(), "cycle");
    owner.StartRoutine(Cycle(owner, seconds));
}

}  // namespace

void RoutineProbe::StartTicker() { StartRoutine(Tick(GetScene(), "tick")); }

namespace {

// One fixed step per frame, so FixedUpdate can start a routine in any frame.
constexpr float kStepFrame = 0.02f;

class Routines : public EmptySceneTest {
public:
    void SetUp() override {
        EmptySceneTest::SetUp();
        holder = &CurrentScene().CreateObject("Parent");
        probe = &CurrentScene().CreateObject("P", holder).AddComponent<RoutineProbe>();
    }
    RoutineScheduler& Scheduler() { return CurrentScene().Routines(); }

    SceneObject* holder = nullptr;
    RoutineProbe* probe = nullptr;
};

TEST_F(Routines, FirstStepRunsInsideStartRoutine) {
    const RoutineId ticking = probe->StartRoutine(Tick(CurrentScene(), "tick"));
    EXPECT_THAT(CallTexts(), ElementsAre("P.Awake", "tick"));
    EXPECT_TRUE(Scheduler().IsRunning(ticking));

    const RoutineId once = probe->StartRoutine(RecordOnce(CurrentScene()));
    EXPECT_EQ(CountCalls("once"), 1) << "a routine that never waits runs to its end inside the call";
    EXPECT_FALSE(Scheduler().IsRunning(once));
    EXPECT_EQ(Scheduler().Count(), 1u);
}

TEST_F(Routines, InactiveOwnerCannotStartARoutine) {
    holder->SetActive(false);
    EXPECT_EQ(probe->StartRoutine(Tick(CurrentScene(), "tick")), 0u);
    EXPECT_EQ(CountCalls("tick"), 0);
    EXPECT_EQ(
        engine->GetLog().Count(LogLevel::Warning, "StartRoutine: Parent/P is inactive; the routine does not start"), 1);
}

TEST_F(Routines, ComponentBeingDestroyedCannotStartARoutine) {
    probe->onDestroy = [](ScriptedProbe& self) { self.StartRoutine(Tick(self.GetScene(), "tick")); };
    RunFrames(1);
    CurrentScene().Destroy(*holder);
    RunFrames(3);
    EXPECT_EQ(CountCalls("tick"), 0);
    EXPECT_EQ(Scheduler().Count(), 0u);
    EXPECT_EQ(
        engine->GetLog().Count(LogLevel::Warning,
                               "StartRoutine: a component of Parent/P is being destroyed; the routine does not start"),
        1);
}

// Wherever a routine starts, its one-frame wait ends in the next frame's routine phase: after
// that frame's Update, before its LateUpdate.
struct PhaseCase : gb::testing::NamedCase {
    int64_t startFrame;
    std::function<void(Routines&, RoutineProbe&)> arrange;  // runs after frames 0 and 1
};

class RoutinePhases : public Routines, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(RoutinePhases, NextFrameResumesInTheNextFramesRoutinePhase) {
    RunFrames(2, kStepFrame);
    GetParam().arrange(*this, *probe);
    RunUntilFrame(6, kStepFrame);
    const int64_t s = GetParam().startFrame;
    std::vector<int64_t> expected;
    for (int64_t f = s; f < 6; ++f) expected.push_back(f);
    EXPECT_EQ(FramesOf("tick"), expected);
    for (int64_t f = s + 1; f < 6; ++f) {
        const size_t tick = IndexOf("tick", f);
        EXPECT_LT(IndexOf("P.Update", f), tick) << "frame " << f;
        EXPECT_LT(tick, IndexOf("P.LateUpdate", f)) << "frame " << f;
    }
}

void StartTickIn(std::function<void(ScriptedProbe&)>& hook, int64_t frame) {
    hook = [frame](ScriptedProbe& self) {
        if (self.GetScene().Frame() == frame) self.StartRoutine(Tick(self.GetScene(), "tick"));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutinePhases,
    ::testing::Values(PhaseCase{"BetweenFrames", 2, [](Routines&, RoutineProbe& p) { p.StartTicker(); }},
                      PhaseCase{"Start", 2,
                                [](Routines& fx, RoutineProbe&) {
                                    auto& late = fx.CurrentScene().CreateObject("Q").AddComponent<ScriptedProbe>();
                                    StartTickIn(late.onStart, 2);
                                }},
                      PhaseCase{"FixedUpdate", 2, [](Routines&, RoutineProbe& p) { StartTickIn(p.onFixedUpdate, 2); }},
                      PhaseCase{"Update", 2, [](Routines&, RoutineProbe& p) { StartTickIn(p.onUpdate, 2); }},
                      PhaseCase{"LateUpdate", 2, [](Routines&, RoutineProbe& p) { StartTickIn(p.onLateUpdate, 2); }},
                      PhaseCase{"DelayedCall", 3,
                                [](Routines&, RoutineProbe& p) {
                                    p.onUpdate = [](ScriptedProbe& self) {
                                        if (self.GetScene().Frame() == 2) self.Invoke("StartTicker", 0);
                                    };
                                }},
                      PhaseCase{"RoutinePhase", 3,
                                [](Routines&, RoutineProbe& p) { p.StartRoutine(LaunchTickerNextFrame(p)); }}),
    gb::testing::CaseName);

// WaitSeconds counts scaled time: under a scale of 0.5 a second of waiting takes two.
struct WaitCase : gb::testing::NamedCase {
    float timeScale;
    double seconds;
    int frames;  // at 1/60 s each, counted from the frame that started the wait
};

class RoutineWaits : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumeInTheFirstFrameWhoseClockReachesTheDueTime) {
    const WaitCase& c = GetParam();
    engine->Time().timeScale = c.timeScale;
    constexpr int64_t kStart = 3;
    probe->onUpdate = [&c](ScriptedProbe& self) {
        if (self.GetScene().Frame() == kStart) self.StartRoutine(WaitThenRecord(self.GetScene(), c.seconds));
    };
    RunUntilFrame(kStart + c.frames);
    EXPECT_THAT(FramesOf("waited"), IsEmpty()) << "not before its time";
    RunUntilFrame(kStart + c.frames + 3);
    EXPECT_THAT(FramesOf("waited"), ElementsAre(kStart + c.frames));
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineWaits,
                         ::testing::Values(WaitCase{"OneSecond", 1.0f, 1.0, 60}, WaitCase{"HalfSpeed", 0.5f, 1.0, 120},
                                           WaitCase{"DoubleSpeed", 2.0f, 1.0, 30},
                                           WaitCase{"HalfASecond", 1.0f, 0.5, 30},
                                           WaitCase{"ZeroIsNextFrame", 1.0f, 0.0, 1},
                                           WaitCase{"ZeroAtHalfSpeed", 0.5f, 0.0, 1},
                                           WaitCase{"NegativeIsNextFrame", 1.0f, -1.0, 1}),
                         gb::testing::CaseName);

// Two routines "a" and "b" tick from frame 1; something happens between frames 3 and 4.
struct StopCase : gb::testing::NamedCase {
    StopInside inside;  // "a" stops in frame 4 from inside itself
    std::function<void(Routines&, RoutineProbe&)> act;
    int64_t lastA, lastB;  // the last frame each ticks in; 7 for "still running"
};

class RoutineStops : public Routines, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStops, StopsWithItsOwnerOrWhenTold) {
    const StopCase& c = GetParam();
    RunFrames(1);
    probe->idA = c.inside == StopInside::No ? probe->StartRoutine(Tick(CurrentScene(), "a"))
                                            : probe->StartRoutine(TickAndStop(*probe, "a", 4, c.inside));
    probe->idB = probe->StartRoutine(Tick(CurrentScene(), "b"));
    const RoutineId a = probe->idA, b = probe->idB;
    RunUntilFrame(4);
    if (c.act) c.act(*this, *probe);
    RunUntilFrame(8);
    EXPECT_EQ(FramesOf("a").back(), c.lastA);
    EXPECT_EQ(FramesOf("b").back(), c.lastB);
    EXPECT_EQ(Scheduler().IsRunning(a), c.lastA == 7);
    EXPECT_EQ(Scheduler().IsRunning(b), c.lastB == 7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineStops,
    ::testing::Values(
        StopCase{"Unstopped", StopInside::No, nullptr, 7, 7},
        StopCase{"OwnerObjectDestroyed", StopInside::No,
                 [](Routines& fx, RoutineProbe& p) { fx.CurrentScene().Destroy(p.Object()); }, 4, 4},
        StopCase{"OwnerComponentDestroyed", StopInside::No,
                 [](Routines& fx, RoutineProbe& p) { fx.CurrentScene().Destroy(p); }, 4, 4},
        StopCase{"ObjectDeactivatedAndBack", StopInside::No,
                 [](Routines&, RoutineProbe& p) {
                     p.Object().SetActive(false);
                     p.Object().SetActive(true);
                 },
                 3, 3},
        StopCase{"ParentDeactivated", StopInside::No, [](Routines& fx, RoutineProbe&) { fx.holder->SetActive(false); },
                 3, 3},
        StopCase{"StopRoutine", StopInside::No, [](Routines&, RoutineProbe& p) { p.StopRoutine(p.idA); }, 3, 7},
        StopCase{"StopAllRoutines", StopInside::No, [](Routines&, RoutineProbe& p) { p.StopAllRoutines(); }, 3, 3},
        StopCase{"StopRoutineFromInside", StopInside::Own, nullptr, 4, 7},
        StopCase{"StopAllRoutinesFromInside", StopInside::All, nullptr, 4, 3},
        StopCase{"OwnObjectDeactivatedFromInside", StopInside::Deactivate, nullptr, 4, 3}),
    gb::testing::CaseName);

// A routine that starts the next run of itself and ends keeps one run alive at a time.
struct CycleCase : gb::testing::NamedCase {
    double seconds;  // negative: NextFrame
    int period;      // frames per cycle at 1/60 s
};

class RoutineCycles : public Routines, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(RoutineCycles, EachRunStartingTheNextKeepsCycling) {
    const CycleCase& c = GetParam();
    probe->onUpdate = [&c](ScriptedProbe& self) {
        if (self.GetScene().Frame() == 1) self.StartRoutine(Cycle(static_cast<RoutineProbe&>(self), c.seconds));
    };
    RunUntilFrame(62);
    std::vector<int64_t> expected;
    for (int64_t f = 1 + c.period; f <= 61; f += c.period) expected.push_back(f);
    EXPECT_EQ(FramesOf("cycle"), expected);
    EXPECT_EQ(Scheduler().Count(), 1u) << "finished runs do not pile up";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineCycles,
                         ::testing::Values(CycleCase{"TenthOfASecond", 0.1, 6}, CycleCase{"NextFrame", -1, 1},
                                           CycleCase{"ZeroSeconds", 0.0, 1}),
                         gb::testing::CaseName);

}  // namespace
}  // namespace gb::test
