// Ref<T> reads empty once its target is removed, never dangles, and is not brought back by a
// new object that takes the same slot.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"

namespace gb::test {
namespace {

// Takes Refs to objects and components, removes the targets in different ways and checks that the
// Refs then read empty. Destroy only marks a target, and a sweep during the next frame removes it,
// so the tests run a frame between the two. This class is a component type that no target has, for
// the cast that must fail.
class OtherProbe : public Component {};

class Refs : public EmptySceneTest {};

TEST_F(Refs, EveryKindOfRefEmptiesAtTheSweepThatRemovesItsTarget) {
    auto& probe = AddProbe("Target");
    const Ref<SceneObject> object = probe.Object();
    const Ref<ScriptedProbe> typed = probe;
    const Ref<Component> base = typed;  // a subclass Ref widens to its base
    const Ref<SceneObject> copy = object;
    RunFrames(1);
    CurrentScene().Destroy(probe.Object());
    // Destroy has been called, but the target stays reachable until the sweep.
    ASSERT_EQ(typed.Get(), &probe);
    ASSERT_EQ(base.Get(), &probe);

    RunFrames(1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(typed);
    EXPECT_FALSE(base);
    EXPECT_EQ(typed.Get(), nullptr);
    // Equality compares the handles themselves, not what they now resolve to.
    EXPECT_TRUE(object == copy) << "handles to a removed target stay equal to each other";
}

TEST_F(Refs, NewObjectInAReusedSlotDoesNotReviveAnOldRef) {
    auto& old = AddProbe("Old");
    const Ref<SceneObject> stale = old.Object();
    const Ref<ScriptedProbe> staleComponent = old;
    CurrentScene().Destroy(old.Object());
    RunFrames(1);

    // Slots are reused last-freed first, so the new pair lands in the old pair's slots.
    auto& fresh = AddProbe("Fresh");
    const Ref<SceneObject> freshObject = fresh.Object();
    const Ref<ScriptedProbe> freshComponent = fresh;
    // Two slots were freed, and either new handle may have got the object's old one. Without a
    // reused slot the checks below would pass and prove nothing.
    ASSERT_TRUE(stale.RawIndex() == freshObject.RawIndex() || stale.RawIndex() == freshComponent.RawIndex())
        << "the test needs a reused slot";
    EXPECT_FALSE(stale);
    EXPECT_FALSE(staleComponent);
    EXPECT_FALSE(stale == freshObject);
    EXPECT_EQ(freshObject.Get(), &fresh.Object());
    EXPECT_EQ(freshComponent.Get(), &fresh);
}

TEST_F(Refs, SceneTeardownEmptiesRefsWithoutASweep) {
    const Ref<SceneObject> object = AddProbe("Target").Object();
    // Loads the same scene again, so the target goes with the old scene and Destroy is never
    // called for it.
    engine->RequestSceneLoad(engine->Level().sceneName);
    RunFrames(1);
    EXPECT_FALSE(object);
}

TEST_F(Refs, AsCastsToTheTargetsClassOrReadsEmpty) {
    auto& probe = AddProbe("Target");
    const Ref<Component> base = probe;
    EXPECT_EQ(base.As<ScriptedProbe>().Get(), &probe);
    EXPECT_FALSE(base.As<OtherProbe>());
    // Casting an empty Ref gives an empty Ref.
    EXPECT_FALSE(Ref<Component>().As<ScriptedProbe>());

    const Ref<ScriptedProbe> typed = base.As<ScriptedProbe>();
    // Destroys the component alone; its object stays.
    CurrentScene().Destroy(probe);
    RunFrames(1);
    EXPECT_FALSE(base.As<ScriptedProbe>());
    EXPECT_FALSE(typed);
}

TEST_F(Refs, NullAndDefaultRefsAreEmpty) {
    EXPECT_FALSE(Ref<SceneObject>());
    // The cast gives the null pointer a type, so this tests construction from a pointer.
    EXPECT_FALSE(Ref<ScriptedProbe>(static_cast<ScriptedProbe*>(nullptr)));
    Ref<SceneObject> reset = CurrentScene().CreateObject("Held");
    ASSERT_TRUE(reset);
    reset.Reset();
    EXPECT_FALSE(reset);
}

}  // namespace
}  // namespace gb::test
