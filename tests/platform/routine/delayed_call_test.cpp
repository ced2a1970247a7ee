// Delayed calls by name: Invoke calls a registered operation after a wait in scaled time, in the
// frame's delayed-call phase; CancelInvoke and the owner's removal drop it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::test {

// Offers the operations the tests call by name and records each call under its object's name, as
// in "P.Ping". Invoke finds only what the registration below lists, so a new method needs an entry
// there too.
class InvokeProbe : public ScriptedProbe {
public:
    void Ping() {
        Record(*this, "Ping");
        // Asked from inside the call, to show that the entry leaves the pending list before the
        // operation runs and not after it returns.
        pingWasStillListed = IsInvoking("Ping");
    }
    void Pong() { Record(*this, "Pong"); }
    void Again() {
        Record(*this, "Again");
        // A zero delay asked for during the delayed-call phase must wait for the next frame; were
        // it due in the same pass, this would never end.
        Invoke("Again", 0);
    }
    // Registered like the others but takes a parameter, which Invoke has no way to supply.
    void Take(int) {}
    bool pingWasStillListed = false;
};
GB_REGISTER_COMPONENT(InvokeProbe) {
    cls.Operation("Ping", &InvokeProbe::Ping);
    cls.Operation("Pong", &InvokeProbe::Pong);
    cls.Operation("Again", &InvokeProbe::Again);
    cls.Operation("Take", &InvokeProbe::Take);
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DelayedCalls : public EmptySceneTest {
protected:
    void SetUp() override {
        EmptySceneTest::SetUp();
        // The probe sits under a parent so that the drop cases can destroy or deactivate an
        // ancestor instead of the probe's own object.
        holder = &CurrentScene().CreateObject("Parent");
        probe = &CurrentScene().CreateObject("P", holder).AddComponent<InvokeProbe>();
        RunFrames(1);
    }

    SceneObject* holder = nullptr;
    InvokeProbe* probe = nullptr;
};

struct DueCase : gb::testing::NamedCase {
    float timeScale;
    float seconds;
    int frames;  // at 1/60 s each, after the frame that asked
};

class InvokeDue : public DelayedCalls, public ::testing::WithParamInterface<DueCase> {};

// The call is asked for in Update of frame 3, so it is due in frame 3 + frames: 93 for 1.5 s at
// normal speed.
TEST_P(InvokeDue, CallsInTheFirstFrameWhoseClockReachesTheDueTime) {
    const DueCase& c = GetParam();
    engine->Time().timeScale = c.timeScale;
    constexpr int64_t kAsk = 3;
    probe->onUpdate = [&c](ScriptedProbe& self) {
        if (self.GetScene().Frame() == kAsk) self.Invoke("Ping", c.seconds);
    };
    // Stops just short of the due frame, so the call must still be pending here. The run below
    // goes three frames further, which would also reveal a second call.
    RunUntilFrame(kAsk + c.frames);
    EXPECT_THAT(FramesOf("P.Ping"), IsEmpty()) << "not before its time";
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    RunUntilFrame(kAsk + c.frames + 3);
    EXPECT_THAT(FramesOf("P.Ping"), ElementsAre(kAsk + c.frames));
    EXPECT_FALSE(probe->IsInvoking("Ping"));
    EXPECT_FALSE(probe->pingWasStillListed) << "a call being made is no longer pending";
}

// The frames are seconds * 60 / timeScale: 1.5 s gives 90 at normal speed, 180 at half and 45 at
// double. Zero seconds still takes one frame, although the delayed-call phase of the asking frame
// is yet to come.
INSTANTIATE_TEST_SUITE_P(Cases, InvokeDue,
                         ::testing::Values(DueCase{"OneAndAHalfSeconds", 1.0f, 1.5f, 90},
                                           DueCase{"HalfSpeed", 0.5f, 1.5f, 180},
                                           DueCase{"DoubleSpeed", 2.0f, 1.5f, 45},
                                           DueCase{"ZeroIsNextFrame", 1.0f, 0.0f, 1}),
                         gb::testing::CaseName);

// Records before it waits, so each step leaves one entry. It has no end of its own and runs for as
// long as the scheduler keeps it.
FrameRoutine RecordEachFrame(const Scene& scene) {
    for (;;) {
        Record(scene, "routine");
        co_await NextFrame{};
    }
}

TEST_F(DelayedCalls, DueCallsRunAfterUpdateAndBeforeRoutinesAndLateUpdate) {
    engine->Time().fixedDeltaTime = 0;  // no fixed steps: the frame holds only the phases under test
    probe->StartRoutine(RecordEachFrame(CurrentScene()));
    probe->Invoke("Ping", 0);
    RunFrames(2);
    // Frame 2 is examined because the zero-delay call falls in it, so all four phases leave an
    // entry there.
    EXPECT_THAT(CallTexts(2), ElementsAre("P.Update", "P.Ping", "routine", "P.LateUpdate"));
}

TEST_F(DelayedCalls, OperationsThatCannotBeCalledByNameAreRefused) {
    probe->Invoke("Nope", 1);
    probe->Invoke("Take", 1);
    // Both refusals are logged when asked for, before any frame runs. An unknown name and an
    // operation with a parameter get the same message.
    EXPECT_EQ(Errors(), 2);
    EXPECT_TRUE(engine->GetLog().Contains("Invoke: InvokeProbe has no operation \"Nope\" without parameters"));
    EXPECT_TRUE(engine->GetLog().Contains("Invoke: InvokeProbe has no operation \"Take\" without parameters"));
    EXPECT_FALSE(probe->IsInvoking("Nope"));
    EXPECT_FALSE(probe->IsInvoking("Take"));
}

TEST_F(DelayedCalls, CancelInvokeDropsEveryPendingCallOfThatName) {
    probe->Invoke("Ping", 0.5f);
    probe->Invoke("Ping", 1.0f);
    probe->Invoke("Pong", 0.5f);
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    probe->CancelInvoke("Ping");
    EXPECT_FALSE(probe->IsInvoking("Ping"));
    EXPECT_TRUE(probe->IsInvoking("Pong"));
    // 90 frames are 1.5 s, past both Ping times, so a count of zero means dropped and not merely
    // late. Pong shared the first Ping's due time and still runs, so only the name given is
    // cancelled.
    RunFrames(90);
    EXPECT_EQ(CountCalls("P.Ping"), 0);
    EXPECT_EQ(CountCalls("P.Pong"), 1);
}

TEST_F(DelayedCalls, SeveralCallsOfOneNameEachRun) {
    probe->Invoke("Ping", 0.5f);
    probe->Invoke("Ping", 1.0f);
    RunFrames(90);
    // At 1/60 s a frame, 0.5 s falls in frame 30 and 1.0 s in frame 60; the second Invoke neither
    // replaces nor moves the first.
    EXPECT_THAT(FramesOf("P.Ping"), ElementsAre(30, 60));
}

TEST_F(DelayedCalls, CallThatReschedulesItselfRunsOncePerFrame) {
    probe->Invoke("Again", 0);
    RunFrames(4);
    EXPECT_THAT(FramesOf("P.Again"), ElementsAre(2, 3, 4));
}

// A call whose owner is gone, or on an inactive object, is dropped, not postponed.
struct DropCase : gb::testing::NamedCase {
    std::function<void(InvokeProbe&)> act;
};

class InvokeDropped : public DelayedCalls, public ::testing::WithParamInterface<DropCase> {};

TEST_P(InvokeDropped, CallIsDroppedQuietly) {
    // One case destroys the parent, after which the plain holder pointer must not be used. The Ref
    // can be tested for that.
    const Ref<SceneObject> parent = *holder;
    probe->Invoke("Ping", 0.5f);
    GetParam().act(*probe);
    RunFrames(60);
    // In the inactive case the due time, frame 30, has passed by now. Waking the parent and
    // running two more frames shows that the call isn't made late.
    if (parent && !parent->ActiveSelf()) parent->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(CountCalls("P.Ping"), 0);
    EXPECT_EQ(Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvokeDropped,
    ::testing::Values(DropCase{"ObjectDestroyed", [](InvokeProbe& p) { p.GetScene().Destroy(p.Object()); }},
                      DropCase{"ComponentDestroyed", [](InvokeProbe& p) { p.GetScene().Destroy(p); }},
                      DropCase{"ParentDestroyed", [](InvokeProbe& p) { p.GetScene().Destroy(*p.Object().Parent()); }},
                      DropCase{"ParentInactiveWhenDue", [](InvokeProbe& p) { p.Object().Parent()->SetActive(false); }}),
    gb::testing::CaseName);

}  // namespace
}  // namespace gb::test
