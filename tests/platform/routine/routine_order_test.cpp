// Routines waiting a frame and routines waiting seconds are kept apart (a list and a heap by due
// time); these hold what a reader of the frame sees the same: routines due in one frame resume in
// the order they first waited, whatever they waited for, each in the first frame whose clock
// reaches its due time, and a stop reaches a routine wherever it waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/scene/scene_test_support.hpp"

namespace gb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records `label` at every resume: first after `firstWait` seconds (negative: a frame), then
// every `everyWait` seconds (negative: every frame).
FrameRoutine Waiter(const Scene& scene, std::string label, double firstWait, double everyWait) {
    Record(scene, label);
    if (firstWait < 0) co_await NextFrame{};
    else co_await WaitSeconds{firstWait};
    for (;;) {
        Record(scene, label);
        if (everyWait < 0) co_await NextFrame{};
        else co_await WaitSeconds{everyWait};
    }
}

class RoutineOrder : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        MakeEngine();
        owner = &AddProbe("Owner");
        RunFrames(1);
    }
    RoutineId Start(FrameRoutine r) { return owner->StartRoutine(std::move(r)); }
    RoutineScheduler& Scheduler() { return CurrentScene().Routines(); }

    ScriptedProbe* owner = nullptr;
};

TEST_F(RoutineOrder, DueInOneFrameResumeInTheOrderTheyFirstWaited) {
    // Frames of 1/60 s: 0.01 s is less than a frame, so "d" waits seconds and is due every frame.
    Start(Waiter(CurrentScene(), "a", 0.05, -1));
    Start(Waiter(CurrentScene(), "b", -1, -1));
    Start(Waiter(CurrentScene(), "c", 0.1, 0.01));
    Start(Waiter(CurrentScene(), "d", 0.01, 0.01));
    RunUntilFrame(12);
    for (int64_t frame = 8; frame < 12; ++frame) {
        std::vector<std::string> routines = CallTexts(frame);
        std::erase_if(routines, [](const std::string& text) { return text.size() != 1; });
        EXPECT_THAT(routines, ElementsAre("a", "b", "c", "d")) << "frame " << frame;
    }
}

TEST_F(RoutineOrder, ManyTimedWaitsEachResumeInTheirOwnFrame) {
    // Routine i waits k frames' worth of seconds, k scattered over 1..20, started in one frame.
    constexpr int kRoutines = 40;
    const int64_t start = engine->Frame();
    std::vector<int> frames(kRoutines);
    owner->onUpdate = [&](ScriptedProbe& self) {
        if (self.GetScene().Frame() != start) return;
        for (int i = 0; i < kRoutines; ++i) {
            frames[static_cast<size_t>(i)] = (i * 7) % 20 + 1;
            const double wait = frames[static_cast<size_t>(i)] / 60.0 - 0.001;
            self.StartRoutine(Waiter(self.GetScene(), "r" + std::to_string(i), wait, 1000));
        }
    };
    RunUntilFrame(start + 22);
    for (int i = 0; i < kRoutines; ++i) {
        const std::string label = "r" + std::to_string(i);
        EXPECT_THAT(FramesOf(label), ElementsAre(start, start + frames[static_cast<size_t>(i)])) << label;
    }
    // Within a frame, start order: r3 and r23 are both due 2 frames after the start.
    EXPECT_LT(IndexOf("r3", start + 2), IndexOf("r23", start + 2));
}

// A routine stopped wherever it waits never resumes again, and the scheduler keeps no trace of
// it; routines started after it run as usual.
struct WaitStopCase {
    const char* name;
    double firstWait, everyWait;
    friend void PrintTo(const WaitStopCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineOrderStops : public RoutineOrder, public ::testing::WithParamInterface<WaitStopCase> {};

TEST_P(RoutineOrderStops, StoppedWhereverItWaitsItNeverResumes) {
    const WaitStopCase& c = GetParam();
    std::vector<RoutineId> ids;
    for (int i = 0; i < 100; ++i) ids.push_back(Start(Waiter(CurrentScene(), "stopped", c.firstWait, c.everyWait)));
    RunFrames(3);
    const int before = CountCalls("stopped");
    for (RoutineId id : ids) owner->StopRoutine(id);
    EXPECT_EQ(Scheduler().Count(), 0u);
    const RoutineId later = Start(Waiter(CurrentScene(), "later", c.firstWait, c.everyWait));
    RunFrames(120);
    EXPECT_EQ(CountCalls("stopped"), before);
    EXPECT_GT(CountCalls("later"), 1);
    EXPECT_TRUE(Scheduler().IsRunning(later));
    EXPECT_EQ(Scheduler().Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineOrderStops,
                         ::testing::Values(WaitStopCase{"WaitingFrames", -1, -1},
                                           WaitStopCase{"WaitingSeconds", 0.5, 0.5},
                                           WaitStopCase{"WaitingASecondThenLong", 1, 1000}),
                         [](const auto& p) { return std::string(p.param.name); });

// In one pass: a routine that resumes first stops one due after it (which then does not resume)
// and one that waits seconds (which then never does).
TEST_F(RoutineOrder, AStopDuringThePassReachesRoutinesNotYetResumed) {
    RoutineId later = 0, sleeping = 0;
    auto stopper = [&](const Scene& scene) -> FrameRoutine {
        co_await NextFrame{};
        Record(scene, "stopper");
        owner->StopRoutine(later);
        owner->StopRoutine(sleeping);
    };
    Start(stopper(CurrentScene()));
    later = Start(Waiter(CurrentScene(), "later", 0.01, -1));
    sleeping = Start(Waiter(CurrentScene(), "sleeping", 0.5, -1));
    RunFrames(60);
    EXPECT_THAT(FramesOf("stopper"), ElementsAre(2));
    EXPECT_THAT(FramesOf("later"), ElementsAre(1)) << "its first step only";
    EXPECT_THAT(FramesOf("sleeping"), ElementsAre(1));
    EXPECT_EQ(Scheduler().Count(), 0u);
}

// Routines started in the pass and routines that came off the heap in it, stopped before the
// pass ends, leave nothing behind.
TEST_F(RoutineOrder, AStopDuringThePassReachesRoutinesStartedOrMovedInIt) {
    RoutineId started = 0, moved = 0;
    auto starter = [&](const Scene& scene) -> FrameRoutine {
        co_await NextFrame{};
        started = owner->StartRoutine(Waiter(scene, "started", -1, -1));
    };
    auto stopper = [&](const Scene& scene) -> FrameRoutine {
        co_await NextFrame{};
        Record(scene, "stopper");
        owner->StopRoutine(started);
        owner->StopRoutine(moved);
    };
    moved = Start(Waiter(CurrentScene(), "moved", 0.01, -1));  // off the heap in frame 2, then a frame list
    Start(starter(CurrentScene()));
    Start(stopper(CurrentScene()));
    RunFrames(5);
    EXPECT_THAT(FramesOf("stopper"), ElementsAre(2));
    EXPECT_THAT(FramesOf("started"), ElementsAre(2)) << "its first step only";
    EXPECT_THAT(FramesOf("moved"), ElementsAre(1, 2));
    EXPECT_EQ(Scheduler().Count(), 0u);
}

TEST_F(RoutineOrder, NothingWaitingMeansNothingResumes) {
    RunFrames(2);
    EXPECT_THAT(FramesOf("a"), IsEmpty());
    EXPECT_EQ(Scheduler().Count(), 0u);
}

}  // namespace
}  // namespace gb::test
