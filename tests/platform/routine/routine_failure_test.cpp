// An exception out of a routine or a hook ends the run cleanly: the scene logs a routine's failure
// with its owner, the exception leaves the frame, and the command line turns it into a message
// and exit code 1 (never an abort). The scheduler is left whole, so that the engine's teardown
// destroys every routine once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/command_line.hpp"
#include "tests/platform/scene/scene_test_support.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb::test {

// Throws in frame c_Frame from the place c_Where names, an exception of the kind c_Kind names.
class FailingProbe : public Component {
public:
    std::string c_Where = "resume";   // first | resume | timed | nested | update
    std::string c_Kind = "bad_alloc"; // bad_alloc | runtime | int
    int c_Frame = 3;

    void Start() override;
    void Update() override;
};
GB_REGISTER_COMPONENT(FailingProbe) {
    cls.Field("c_Where", &FailingProbe::c_Where);
    cls.Field("c_Kind", &FailingProbe::c_Kind);
    cls.Field("c_Frame", &FailingProbe::c_Frame);
}

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

[[noreturn]] void Throw(const std::string& kind) {
    if (kind == "bad_alloc") throw std::bad_alloc();
    if (kind == "runtime") throw std::runtime_error("the probe broke");
    throw 7;
}

FrameRoutine ThrowNow(std::string kind) {
    Throw(kind);
    co_return;
}

// Waits until the frame, a frame at a time or a hundredth of a second (less than a frame) at a
// time, then throws.
FrameRoutine ThrowInFrame(FailingProbe& p, bool timed) {
    while (p.GetScene().Frame() < p.c_Frame) {
        if (timed) co_await WaitSeconds{0.01};
        else co_await NextFrame{};
    }
    Throw(p.c_Kind);
}

// Starts a routine whose first step throws, from inside its own step.
FrameRoutine StartThrowerInFrame(FailingProbe& p) {
    while (p.GetScene().Frame() < p.c_Frame) co_await NextFrame{};
    p.StartRoutine(ThrowNow(p.c_Kind));
    Record(p.GetScene(), "after the nested start");
}

// Waits seconds until the frame, then frames: in that frame it moves from the heap to the frame
// list, in the same pass as the failure.
FrameRoutine MoveToFrameListIn(const Scene& scene, int64_t frame) {
    while (scene.Frame() < frame) co_await WaitSeconds{0.01};
    for (;;) co_await NextFrame{};
}

FrameRoutine Tick(const Scene& scene) {
    for (;;) {
        Record(scene, "tick");
        co_await NextFrame{};
    }
}

}  // namespace

void FailingProbe::Start() {
    if (c_Where == "resume" || c_Where == "timed") StartRoutine(ThrowInFrame(*this, c_Where == "timed"));
    if (c_Where == "nested") StartRoutine(StartThrowerInFrame(*this));
}

void FailingProbe::Update() {
    if (GetScene().Frame() != c_Frame) return;
    if (c_Where == "first") StartRoutine(ThrowNow(c_Kind));
    if (c_Where == "update") Throw(c_Kind);
}

namespace {

struct FailureCase {
    const char* name;
    const char* where;
    const char* kind;
    const char* message;  // what the run's end says after "gridbrawl sim: "
    bool routine;         // a routine failed: the scene logs it
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

std::string Described(const FailureCase& c) {
    const std::string kind = c.kind;
    if (kind == "bad_alloc") return "out of memory";
    if (kind == "runtime") return "the probe broke";
    return "an exception of unknown type";
}

std::string LevelWith(const FailureCase& c) {
    return std::string(R"({ "format": 1, "scene": "failing", "objects": [
        { "name": "Bystander" },
        { "name": "Thrower", "components": [
          { "type": "FailingProbe", "c_Where": ")") + c.where + R"(", "c_Kind": ")" + c.kind +
           R"(", "c_Frame": 3 } ] } ] })";
}

class RoutineFailures : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

// In the engine: the exception leaves the frame it happened in, logged once, and the other
// routines are still listed and running.
TEST_P(RoutineFailures, LeaveTheFrameLoggedOnceWithTheSchedulerWhole) {
    const FailureCase& c = GetParam();
    MakeEngine(LevelWith(c));
    auto& other = CurrentScene().Find("Bystander")->AddComponent<ScriptedProbe>();
    const RoutineId bystander = other.StartRoutine(Tick(CurrentScene()));
    const RoutineId mover = other.StartRoutine(MoveToFrameListIn(CurrentScene(), 3));
    int64_t failedIn = -1;
    bool sameException = false;
    try {
        RunUntilFrame(10);
    } catch (const std::bad_alloc&) {
        failedIn = engine->Frame();
        sameException = std::string(c.kind) == "bad_alloc";
    } catch (const std::runtime_error& e) {
        failedIn = engine->Frame();
        sameException = std::string(c.kind) == "runtime" && std::string(e.what()) == "the probe broke";
    } catch (int) {
        failedIn = engine->Frame();
        sameException = std::string(c.kind) == "int";
    }
    EXPECT_EQ(failedIn, 3) << "the frame the probe throws in";
    EXPECT_TRUE(sameException) << "the exception leaves as it was thrown";
    const std::string logged = "a routine of FailingProbe on Thrower failed: " + Described(c) + "; the run stops";
    EXPECT_EQ(engine->GetLog().Count(LogLevel::Error, logged), c.routine ? 1 : 0);
    EXPECT_TRUE(CurrentScene().Routines().IsRunning(bystander));
    EXPECT_TRUE(CurrentScene().Routines().IsRunning(mover));
    EXPECT_EQ(CountCalls("after the nested start"), 0) << "the nested failure leaves the outer routine too";
}

// On the command line: exit code 1 and a message, the log line before it.
TEST_P(RoutineFailures, EndSimWithExitOneAndAMessage) {
    const FailureCase& c = GetParam();
    gb::testing::TempDir dir;
    gb::testing::WriteBytes(dir / "level.json", LevelWith(c));
    std::ostringstream out, err;
    const int code = RunCommandLine({"sim", "--level", (dir / "level.json").string(), "--data-dir", dir.Path().string(),
                                     "--frames", "10", "--quiet"},
                                    out, err);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err.str(), std::string("gridbrawl sim: ") + c.message + "\n");
    const std::string logged = "3 ERROR a routine of FailingProbe on Thrower failed: " + Described(c);
    if (c.routine) EXPECT_THAT(out.str(), HasSubstr(logged));
    else EXPECT_THAT(out.str(), Not(HasSubstr("a routine of")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineFailures,
    ::testing::Values(
        FailureCase{"OutOfMemoryInAResume", "resume", "bad_alloc", "out of memory; the run stopped", true},
        FailureCase{"OutOfMemoryInATimedResume", "timed", "bad_alloc", "out of memory; the run stopped", true},
        FailureCase{"OutOfMemoryInAFirstStep", "first", "bad_alloc", "out of memory; the run stopped", true},
        FailureCase{"OutOfMemoryInANestedFirstStep", "nested", "bad_alloc", "out of memory; the run stopped", true},
        FailureCase{"ErrorInAResume", "resume", "runtime", "the probe broke", true},
        FailureCase{"ErrorInANestedFirstStep", "nested", "runtime", "the probe broke", true},
        FailureCase{"NonStandardExceptionInAResume", "resume", "int", "stopped by an exception of unknown type", true},
        FailureCase{"OutOfMemoryInAnUpdate", "update", "bad_alloc", "out of memory; the run stopped", false},
        FailureCase{"ErrorInAnUpdate", "update", "runtime", "the probe broke", false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gb::test
