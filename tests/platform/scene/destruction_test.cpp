// Destruction is deferred: Destroy marks, the end-of-frame sweep runs OnDestroy once per
// component and removes the object with its children and components.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Scripted probes log their callbacks with the frame number, and the tests compare that log with
// which objects and components still exist. Marks are made between frames, from an Update hook or
// from inside OnDestroy, and the following frames carry them out. Frames count from 0, so a mark
// made after RunFrames(1) is swept at the end of frame 1. Tests hold a Ref to what they expect to
// disappear, because a Ref turns false on removal while a plain C++ reference would dangle. Probes
// on the same object log under the same name, so their records add up.
class Destruction : public EmptySceneTest {};

TEST_F(Destruction, MarkedObjectLivesOutTheFrameThenGoesWithChildrenAndComponents) {
    auto& killer = AddProbe("Killer");
    auto& doomed = AddProbe("Doomed");
    doomed.Object().AddComponent<ScriptedProbe>();
    auto& child = AddProbe("DoomedChild", &doomed.Object());
    const Ref<SceneObject> doomedRef = doomed.Object();
    const Ref<SceneObject> childRef = child.Object();
    const Ref<ScriptedProbe> componentRef = doomed;
    // Taken once the whole tree exists. It counts objects, not components, so the second probe on
    // Doomed does not change it, and the drop of 2 at the end is Doomed and DoomedChild.
    const size_t before = CurrentScene().ObjectCount();

    bool seenDuringFrame = false;
    killer.onUpdate = [&](ScriptedProbe& self) {
        if (self.GetScene().Frame() == 2) self.GetScene().Destroy(*doomedRef);
    };
    // LateUpdate comes after Update in the same frame, so this looks between the mark and the
    // sweep of frame 2. The flag starts false, so the test also fails if this hook never runs.
    killer.onLateUpdate = [&](ScriptedProbe& self) {
        if (self.GetScene().Frame() == 2)
            seenDuringFrame = doomedRef && childRef && componentRef && doomedRef->IsMarkedForDestroy();
    };
    // Runs frames 0 to 3. Frame 3 lies past the sweep, so an Update or OnDestroy of a removed
    // component would show up there as an extra record.
    RunFrames(4);

    EXPECT_TRUE(seenDuringFrame) << "a marked object is still there for the rest of its frame";
    // Two probes on Doomed log under one name, hence each frame number appears twice.
    EXPECT_THAT(FramesOf("Doomed.Update"), ElementsAre(0, 0, 1, 1, 2, 2)) << "it still updates after the mark";
    EXPECT_THAT(FramesOf("DoomedChild.LateUpdate"), ElementsAre(0, 1, 2));
    EXPECT_THAT(FramesOf("Doomed.OnDestroy"), ElementsAre(2, 2));
    EXPECT_THAT(FramesOf("DoomedChild.OnDestroy"), ElementsAre(2));
    EXPECT_FALSE(doomedRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(CurrentScene().ObjectCount(), before - 2);
    EXPECT_EQ(CurrentScene().Find("Doomed"), nullptr);
    EXPECT_THAT(FramesOf("Killer.Update"), ElementsAre(0, 1, 2, 3));
}

TEST_F(Destruction, DestroyingOneComponentLeavesTheObjectAndItsOtherComponents) {
    auto& first = AddProbe("Holder");
    auto& second = first.Object().AddComponent<ScriptedProbe>();
    const Ref<SceneObject> holder = first.Object();
    const Ref<ScriptedProbe> firstRef = first, secondRef = second;
    RunFrames(1);
    CurrentScene().Destroy(first);
    EXPECT_TRUE(firstRef);
    // Runs frames 1 and 2. The marked component still updates in frame 1 and goes in that frame's
    // sweep, which gives two Holder.Update records for frames 0 and 1 and a single one for frame
    // 2.
    RunFrames(2);

    EXPECT_FALSE(firstRef);
    // ASSERT rather than EXPECT, because the lines below dereference the object and would crash if
    // it had gone.
    ASSERT_TRUE(holder);
    ASSERT_TRUE(secondRef);
    EXPECT_EQ(holder->Components().size(), 1u);
    EXPECT_EQ(holder->GetComponent<ScriptedProbe>(), secondRef.Get());
    EXPECT_EQ(CountCalls("Holder.OnDestroy"), 1);
    EXPECT_THAT(FramesOf("Holder.Update"), ElementsAre(0, 0, 1, 1, 2)) << "the survivor keeps updating";
}

// Several marks on the same tree in one frame: every component's OnDestroy runs exactly once.
struct MarkCase : gb::testing::NamedCase {
    // Called between frames 0 and 1, so all the marks of a case meet in the same sweep. The cases
    // use Components()[0], which is the single probe AddProbe put on the object.
    std::function<void(Scene&, SceneObject& parent, SceneObject& child)> mark;
};

class DestroyMarks : public Destruction, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(DestroyMarks, OnDestroyRunsOncePerComponent) {
    auto& parent = AddProbe("Parent");
    auto& child = AddProbe("Child", &parent.Object());
    const Ref<SceneObject> parentRef = parent.Object(), childRef = child.Object();
    RunFrames(1);
    GetParam().mark(CurrentScene(), parent.Object(), child.Object());
    // The second frame gives a leftover mark another sweep to act in, where a repeated OnDestroy
    // would raise the counts above 1.
    RunFrames(2);
    EXPECT_EQ(CountCalls("Parent.OnDestroy"), 1);
    EXPECT_EQ(CountCalls("Child.OnDestroy"), 1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(CurrentScene().ObjectCount(), 0u);
}

// The comma operator evaluates left to right, so the marks are made in the written order. The
// pairs cover a thing marked twice and a part marked before or after the whole that contains it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestroyMarks,
    ::testing::Values(
        MarkCase{"ObjectTwice", [](Scene& s, SceneObject& p, SceneObject&) { s.Destroy(p), s.Destroy(p); }},
        MarkCase{"ParentThenChild", [](Scene& s, SceneObject& p, SceneObject& c) { s.Destroy(p), s.Destroy(c); }},
        MarkCase{"ChildThenParent", [](Scene& s, SceneObject& p, SceneObject& c) { s.Destroy(c), s.Destroy(p); }},
        MarkCase{"ComponentThenObject",
                 [](Scene& s, SceneObject& p, SceneObject&) { s.Destroy(*p.Components()[0]), s.Destroy(p); }},
        MarkCase{"ObjectThenComponent",
                 [](Scene& s, SceneObject& p, SceneObject&) { s.Destroy(p), s.Destroy(*p.Components()[0]); }},
        MarkCase{"ChildComponentThenParent",
                 [](Scene& s, SceneObject& p, SceneObject& c) { s.Destroy(*c.Components()[0]), s.Destroy(p); }},
        MarkCase{"DelayedZeroAndNow", [](Scene& s, SceneObject& p, SceneObject& c) { s.Destroy(c, 0), s.Destroy(p); }}),
    gb::testing::CaseName);

// Destroy(object, seconds) counts scaled time: under a scale of 0.5 a second takes two.
struct DelayCase : gb::testing::NamedCase {
    float timeScale;
    float seconds;
    // Worked out as seconds / timeScale * 60. For example, 0.5 s at a scale of 0.25 is 2 s of real
    // frames, or 120.
    int frames;  // frames after the one that asked, at 1/60 s each
};

class DelayedDestroy : public Destruction, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedDestroy, GoesInTheFirstFrameWhoseClockReachesTheDueTime) {
    const DelayCase& c = GetParam();
    engine->Time().timeScale = c.timeScale;
    auto& doomed = AddProbe("Doomed");
    const Ref<SceneObject> ref = doomed.Object();
    constexpr int64_t kAskFrame = 3;
    doomed.onUpdate = [&](ScriptedProbe& self) {
        if (self.GetScene().Frame() == kAskFrame) self.GetScene().Destroy(self.Object(), c.seconds);
    };
    // RunUntilFrame stops before the frame it is given. With 60 frames of delay it ends after
    // frame 62, and the single frame run next is 63, the due one. With zero delay it ends before
    // the request is even made, and frame 3 both asks and sweeps.
    RunUntilFrame(kAskFrame + c.frames);
    EXPECT_TRUE(ref) << "not before its time";
    RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_THAT(FramesOf("Doomed.OnDestroy"), ElementsAre(kAskFrame + c.frames));
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayedDestroy,
                         ::testing::Values(DelayCase{"OneSecond", 1.0f, 1.0f, 60},
                                           DelayCase{"HalfSpeed", 0.5f, 1.0f, 120},
                                           DelayCase{"DoubleSpeed", 2.0f, 1.0f, 30},
                                           DelayCase{"QuarterSpeedHalfSecond", 0.25f, 0.5f, 120},
                                           DelayCase{"ZeroIsThisFrame", 1.0f, 0.0f, 0}),
                         gb::testing::CaseName);

// --- Destroying from inside OnDestroy ---------------------------------------------------------

TEST_F(Destruction, ObjectMarkedInsideOnDestroyGoesInTheNextSweep) {
    auto& first = AddProbe("First");
    auto& second = AddProbe("Second");
    const Ref<SceneObject> secondRef = second.Object();
    first.onDestroy = [secondRef](ScriptedProbe& self) { self.GetScene().Destroy(*secondRef); };
    RunFrames(1);
    CurrentScene().Destroy(first.Object());
    // Frame 1: its sweep runs First's OnDestroy, which marks Second too late for this sweep.
    // Second therefore goes at the end of frame 2.
    RunFrames(1);
    EXPECT_TRUE(secondRef) << "the sweep removes what was marked before it began";
    RunFrames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_THAT(FramesOf("Second.OnDestroy"), ElementsAre(2));
}

TEST_F(Destruction, DyingChildMarkingItselfAndItsParentChangesNothing) {
    auto& parent = AddProbe("Parent");
    auto& child = AddProbe("Child", &parent.Object());
    // All three marks name things already on their way out: the child's object, its parent and the
    // component itself. Reading Parent() here relies on the parent still existing while the
    // child's OnDestroy runs.
    child.onDestroy = [](ScriptedProbe& self) {
        self.GetScene().Destroy(self.Object());
        self.GetScene().Destroy(*self.Object().Parent());
        self.GetScene().Destroy(self);
    };
    RunFrames(1);
    CurrentScene().Destroy(parent.Object());
    RunFrames(3);
    EXPECT_EQ(CountCalls("Parent.OnDestroy"), 1);
    EXPECT_EQ(CountCalls("Child.OnDestroy"), 1);
    EXPECT_EQ(CurrentScene().ObjectCount(), 0u);
}

TEST_F(Destruction, ComponentWhoseObjectIsMarkedDuringTheSweepStillGetsOnDestroy) {
    // Both components are destroyed alone in one frame; the first one's OnDestroy then marks the
    // second one's object. The second component must still be treated as removed this sweep.
    auto& first = AddProbe("First");
    auto& second = AddProbe("Second");
    const Ref<SceneObject> secondObject = second.Object();
    const Ref<ScriptedProbe> secondRef = second;
    first.onDestroy = [secondObject](ScriptedProbe& self) { self.GetScene().Destroy(*secondObject); };
    RunFrames(1);
    CurrentScene().Destroy(first);
    CurrentScene().Destroy(second);
    RunFrames(1);
    // Pins the frame as well as the count: had the new mark on the object taken over the
    // component's own removal, the record would come in a later frame.
    EXPECT_THAT(FramesOf("Second.OnDestroy"), ElementsAre(1));
    EXPECT_FALSE(secondRef);
    RunFrames(2);
    EXPECT_EQ(CountCalls("Second.OnDestroy"), 1);
    EXPECT_FALSE(secondObject);
    EXPECT_THAT(FramesOf("Second.Update"), ElementsAre(0, 1)) << "a removed component never runs again";
}

TEST_F(Destruction, ComponentMarkingASiblingInsideOnDestroy) {
    auto& first = AddProbe("Holder");
    auto& sibling = first.Object().AddComponent<ScriptedProbe>();
    const Ref<ScriptedProbe> siblingRef = sibling;
    first.onDestroy = [siblingRef](ScriptedProbe& self) { self.GetScene().Destroy(*siblingRef); };
    RunFrames(1);
    CurrentScene().Destroy(first);
    RunFrames(2);
    EXPECT_FALSE(siblingRef);
    // Both probes log as Holder, so 2 means one OnDestroy from each. The object was never marked,
    // so it must remain, with no components.
    EXPECT_EQ(CountCalls("Holder.OnDestroy"), 2);
    ASSERT_NE(CurrentScene().Find("Holder"), nullptr);
    EXPECT_THAT(CurrentScene().Find("Holder")->Components(), IsEmpty());
}

TEST_F(Destruction, WhatOnDestroyAddsToADyingTreeGoesWithIt) {
    // A goes first in the sweep; B's OnDestroy then adds to A's tree, already walked.
    auto& a = AddProbe("A");
    auto& b = AddProbe("B");
    const Ref<SceneObject> aRef = a.Object();
    Ref<SceneObject> debris;
    // Runs in the sweep of frame 1. It adds both a new child object with a probe and a second
    // probe on A itself, so objects and components added late are each covered.
    b.onDestroy = [aRef, &debris](ScriptedProbe& self) {
        debris = self.GetScene().CreateObject("Debris", aRef.Get());
        debris->AddComponent<ScriptedProbe>();
        aRef->AddComponent<ScriptedProbe>();
    };
    RunFrames(1);
    CurrentScene().Destroy(a.Object());
    CurrentScene().Destroy(b.Object());
    RunFrames(3);
    EXPECT_THAT(FramesOf("Debris.Awake"), ElementsAre(1));
    EXPECT_THAT(FramesOf("Debris.OnDestroy"), ElementsAre(1));
    // One record from the probe A began with and one from the probe B added, both in the same
    // sweep.
    EXPECT_THAT(FramesOf("A.OnDestroy"), ElementsAre(1, 1));
    EXPECT_FALSE(debris);
    EXPECT_EQ(CurrentScene().ObjectCount(), 0u);
    // Debris was created after the Update phase of frame 1 and removed before frame 2, so it never
    // gets an Update, though its Awake and OnDestroy both run.
    EXPECT_THAT(FramesOf("Debris.Update"), IsEmpty());
}

TEST_F(Destruction, DyingObjectCannotLeaveItsTree) {
    auto& parent = AddProbe("Parent");
    auto& child = AddProbe("Child", &parent.Object());
    const Ref<SceneObject> childRef = child.Object();
    // Detaching would turn the child into a root and let it escape its parent's removal. The call
    // is refused with a log message, and the child must be gone after this one frame.
    child.onDestroy = [](ScriptedProbe& self) { self.Object().SetParent(nullptr); };
    RunFrames(1);
    CurrentScene().Destroy(parent.Object());
    RunFrames(1);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(CurrentScene().ObjectCount(), 0u);
    EXPECT_TRUE(engine->GetLog().Contains("SetParent: Parent/Child is being destroyed and stays where it is"));
}

}  // namespace
}  // namespace gb::test
