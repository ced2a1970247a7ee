// Templates: an instance is a fresh copy of the template's tree at the pose given, with the
// configured fields copied, references inside the tree pointing at the new copies and
// references to scene objects left as they are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"

namespace gb::test {

// The child's part of the test template; its turret field points back up at the root, which gives
// a reference from child to parent to check beside those from parent to child.
class TemplateBarrel : public ScriptedProbe {
public:
    int c_Rounds = 6;
    Ref<SceneObject> turret;
};

// The root's part. It holds an object reference and a component reference into its own tree, and
// one to an object of the scene.
class TemplateTurret : public ScriptedProbe {
public:
    // Calls the base version so that the hook is still recorded, then notes whether barrelPart
    // already leads to a barrel below this very object. The flag stays false if references were
    // filled in after Awake or led outside the instance.
    void Awake() override {
        ScriptedProbe::Awake();
        barrelKnownInAwake = barrelPart && barrelPart->Object().IsChildOf(Object());
    }
    float c_Speed = 1;
    Ref<SceneObject> barrel;
    Ref<TemplateBarrel> barrelPart;
    Ref<SceneObject> base;
    bool barrelKnownInAwake = false;
};

GB_REGISTER_COMPONENT(TemplateBarrel) {
    cls.Field("c_Rounds", &TemplateBarrel::c_Rounds);
    cls.Field("turret", &TemplateBarrel::turret);
}
// barrelKnownInAwake is not registered, so only Awake sets it.
GB_REGISTER_COMPONENT(TemplateTurret) {
    cls.Field("c_Speed", &TemplateTurret::c_Speed);
    cls.Field("barrel", &TemplateTurret::barrel);
    cls.Field("barrelPart", &TemplateTurret::barrelPart);
    cls.Field("base", &TemplateTurret::base);
}

namespace {

using ::testing::ElementsAre;

// The scene also holds an object with the id "barrel": inside the template its own id wins.
constexpr const char* kLevel = R"({
  "format": 1, "scene": "arena",
  "templates": {
    "turret": {
      "id": "root", "name": "Turret",
      "components": [ { "type": "TemplateTurret", "c_Speed": 7.5, "barrel": "object:barrel",
                        "barrelPart": "component:barrel/TemplateBarrel", "base": "object:base" } ],
      "children": [ { "id": "barrel", "name": "Barrel", "position": [0, 1, 2],
                      "components": [ { "type": "TemplateBarrel", "c_Rounds": 3, "turret": "object:root" } ] } ]
    },
    "plain": { "components": [ { "type": "TemplateTurret" } ] }
  },
  "objects": [
    { "id": "base", "name": "Base", "position": [10, 0, 0] },
    { "id": "barrel", "name": "Decoy" },
    { "id": "holder", "name": "Holder", "position": [0, 5, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2] }
  ]
})";

constexpr float kTolerance = 1e-4f;

// Keeps the turret template at hand. It belongs to the engine's level, so the pointer is good for
// as long as the engine holds that level.
class Templates : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeEngine(kLevel));
        turret = engine->Level().FindTemplate("turret");
        ASSERT_NE(turret, nullptr);
    }
    // Takes the rotation as Euler angles in degrees. The pose is in world space even when a parent
    // is given.
    SceneObject& Make(Vec3 position, Vec3 euler, SceneObject* parent = nullptr) {
        return CurrentScene().Instantiate(*turret, position, QuatFromEuler(euler), parent);
    }
    static TemplateTurret& TurretOf(SceneObject& o) { return *o.GetComponent<TemplateTurret>(); }

    const ObjectTemplate* turret = nullptr;
};

// A turn of 90 degrees about y takes the child's offset (0, 1, 2) to (2, 1, 0); adding the root's
// (1, 2, 3) gives (3, 3, 3).
TEST_F(Templates, InstanceStandsAtThePositionAndRotationGiven) {
    SceneObject& root = Make({1, 2, 3}, {0, 90, 0});
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_LT(glm::length(root.Position() - Vec3{1, 2, 3}), kTolerance);
    ASSERT_EQ(root.ChildCount(), 1u);
    // The child keeps its place in the template, turned with the root: (0, 1, 2) about y by 90.
    EXPECT_LT(glm::length(root.Child(0)->Position() - Vec3{3, 3, 3}), kTolerance);
    EXPECT_NEAR(root.EulerAngles().y, 90.0f, 1e-3f);
}

// Holder is moved, turned by 90 degrees and scaled by 2, so a pose wrongly taken as local would
// land elsewhere. A world angle of 30 under a parent at 90 is a local angle of -60, which reads
// back as 300.
TEST_F(Templates, UnderAParentThePoseGivenIsTheWorldPose) {
    SceneObject& holder = *CurrentScene().Find("Holder");
    SceneObject& root = Make({1, 2, 3}, {0, 30, 0}, &holder);
    EXPECT_EQ(root.Parent(), &holder);
    EXPECT_EQ(holder.Children().back(), &root);
    EXPECT_LT(glm::length(root.Position() - Vec3{1, 2, 3}), kTolerance);
    EXPECT_NEAR(root.EulerAngles().y, 30.0f, 1e-3f);
    EXPECT_NEAR(root.LocalEulerAngles().y, 300.0f, 1e-3f);
}

// The configured 7.5 and 3 differ from the defaults 1 and 6, so a copy that skipped its fields
// would show.
TEST_F(Templates, InstanceKeepsItsTemplatesNameAndConfiguredFields) {
    SceneObject& root = Make({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(root.name, "Turret");
    EXPECT_EQ(root.Child(0)->name, "Barrel");
    EXPECT_EQ(TurretOf(root).c_Speed, 7.5f);
    EXPECT_EQ(root.Child(0)->GetComponent<TemplateBarrel>()->c_Rounds, 3);

    // This template has neither a name nor configured fields, which leaves the key "plain" as the
    // name and the base reference empty.
    SceneObject& plain = CurrentScene().Instantiate(*engine->Level().FindTemplate("plain"));
    EXPECT_EQ(plain.name, "plain") << "a template without a name gives its root the template's";
    EXPECT_EQ(TurretOf(plain).c_Speed, 1.0f) << "fields the template leaves out keep their defaults";
    EXPECT_FALSE(TurretOf(plain).base);
}

// Ids are looked up inside the template first: "barrel" also names Decoy in the scene, but the
// copy's own child wins. "base" is not an id in the template, so it leads to the scene's object.
TEST_F(Templates, ReferencesInsideGoToTheNewCopiesAndOutsideStay) {
    SceneObject& root = Make({0, 0, 0}, {0, 0, 0});
    SceneObject& barrel = *root.Child(0);
    TemplateTurret& t = TurretOf(root);
    EXPECT_EQ(t.barrel.Get(), &barrel) << "not the scene's object with the same id";
    EXPECT_EQ(t.barrelPart.Get(), barrel.GetComponent<TemplateBarrel>());
    EXPECT_EQ(barrel.GetComponent<TemplateBarrel>()->turret.Get(), &root);
    EXPECT_EQ(t.base.Get(), CurrentScene().Find("Base"));
    EXPECT_TRUE(t.barrelKnownInAwake) << "references are in place when Awake runs";
}

TEST_F(Templates, TwoInstancesAreIndependent) {
    SceneObject& first = Make({0, 0, 0}, {0, 0, 0});
    SceneObject& second = Make({5, 0, 0}, {0, 0, 0});
    // Held from before the second instance is destroyed, to compare with afterwards.
    const Ref<SceneObject> firstBarrel = *first.Child(0);
    EXPECT_EQ(TurretOf(second).barrel.Get(), second.Child(0));
    EXPECT_NE(TurretOf(second).barrel, TurretOf(first).barrel);
    // The one reference both instances share, since Base stands outside the template.
    EXPECT_EQ(TurretOf(first).base, TurretOf(second).base);

    TurretOf(first).c_Speed = 99;
    EXPECT_EQ(TurretOf(second).c_Speed, 7.5f);
    CurrentScene().Destroy(second);
    // The frame lets the removal of the second instance finish before the first is examined.
    RunFrames(1);
    EXPECT_EQ(TurretOf(first).barrel, firstBarrel);
    // Equality alone would also hold for two references to the same dead object, so this checks
    // that the barrel still lives.
    EXPECT_TRUE(TurretOf(first).barrel);
    EXPECT_EQ(TurretOf(Make({0, 0, 0}, {0, 0, 0})).c_Speed, 7.5f) << "the template itself is untouched";
}

// The reference is resolved for each new instance, so an object that has since been removed gives
// an empty reference instead of one to a dead object.
TEST_F(Templates, ReferenceToARemovedSceneObjectIsEmptyInANewInstance) {
    CurrentScene().Destroy(*CurrentScene().Find("Base"));
    RunFrames(1);
    EXPECT_FALSE(TurretOf(Make({0, 0, 0}, {0, 0, 0})).base);
}

// Objects made after others are deleted reuse the deleted ones' lists: they must come empty.
TEST_F(Templates, ObjectsMadeAfterDeletionsHoldOnlyTheirOwnPartsAndChildren) {
    // Two turrets of two objects each leave four deleted objects; the four made below (Bare,
    // plain, and a turret with its barrel) can take up all of their lists.
    CurrentScene().Destroy(Make({0, 0, 0}, {0, 0, 0}));
    CurrentScene().Destroy(Make({1, 0, 0}, {0, 0, 0}));
    RunFrames(1);
    SceneObject& bare = CurrentScene().CreateObject("Bare");
    EXPECT_TRUE(bare.Components().empty());
    EXPECT_EQ(bare.ChildCount(), 0u);
    SceneObject& plain = CurrentScene().Instantiate(*engine->Level().FindTemplate("plain"));
    EXPECT_EQ(plain.Components().size(), 1u);
    EXPECT_EQ(plain.ChildCount(), 0u);
    SceneObject& again = Make({2, 0, 0}, {0, 0, 0});
    ASSERT_EQ(again.ChildCount(), 1u);
    EXPECT_EQ(again.Components().size(), 1u);
    EXPECT_EQ(again.Child(0)->ChildCount(), 0u);
    ASSERT_EQ(again.Child(0)->Components().size(), 1u);
    EXPECT_EQ(TurretOf(again).barrelPart.Get(), again.Child(0)->GetComponent<TemplateBarrel>());
    // The component must name its new owner, not the object that held the list before.
    EXPECT_EQ(&again.Child(0)->Components()[0]->Object(), again.Child(0));
}

// One frame has run, so the instance is made while the counter reads 1 and its Awake calls are
// stamped 1, before that frame runs. Frame 1 then runs each hook for parent and child before going
// on to the next hook. The exact lists work because the scene's own objects have no components.
TEST_F(Templates, InstanceAwakesInsideInstantiateAndStartsNextFrame) {
    RunFrames(1);
    Make({0, 0, 0}, {0, 0, 0});
    EXPECT_THAT(CallTexts(1), ElementsAre("Turret.Awake", "Barrel.Awake"));
    RunFrames(1);
    EXPECT_THAT(CallTexts(1), ElementsAre("Turret.Awake", "Barrel.Awake", "Turret.Start", "Barrel.Start",
                                          "Turret.Update", "Barrel.Update", "Turret.LateUpdate", "Barrel.LateUpdate"));
}

}  // namespace
}  // namespace gb::test
