// References in level data: object and component references in the scene, inside templates and
// in their instances, and after their targets are gone.
#include <gtest/gtest.h>

#include "platform/data/level_data.hpp"
#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

using testing::JoinErrors;
using testing::kFrame;
using testing::LevelText;
using testing::StartEngine;

// Targets are named in the level text by id, while the test looks the same objects up by name
// path: id "c" is found as "B/C". Comparing pointers then shows that each reference reached the
// live object itself.
TEST(SceneReferences, ResolveToTheLiveObjectsAndComponents) {
    // "a" refers forward to "b"; "b" carries two probes, and a reference names the first.
    auto result = LoadLevelText(LevelText(R"(
        {"id": "a", "name": "A", "components": [{"type": "DataProbe",
            "c_Target": "object:b", "c_Targets": ["object:a", null, "object:c"],
            "c_Peer": "component:b/DataProbe", "c_AnyPart": "component:b/DataProbeMarker",
            "c_Slot": {"c_Holder": "object:c"}}]},
        {"id": "b", "name": "B", "components": [{"type": "DataProbeMarker"},
            {"type": "DataProbe", "c_Count": 1}, {"type": "DataProbe", "c_Count": 2}],
         "children": [{"id": "c", "name": "C"}]})"),
                                "level.json", ".");
    // Checked before StartEngine, which moves the level out of the result and hands it to the
    // engine.
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    const Scene& scene = engine->CurrentScene();
    SceneObject* a = scene.Find("A");
    SceneObject* b = scene.Find("B");
    SceneObject* c = scene.Find("B/C");
    // Without this a failed lookup would be null, and an empty reference would compare equal to it
    // below.
    ASSERT_TRUE(a && b && c);
    const DataProbe& probe = *a->GetComponent<DataProbe>();

    EXPECT_EQ(probe.c_Target.Get(), b);
    // The null entry keeps its place in the list, so the size is three and "c" stays at index 2.
    ASSERT_EQ(probe.c_Targets.size(), 3u);
    EXPECT_EQ(probe.c_Targets[0].Get(), a);
    EXPECT_FALSE(probe.c_Targets[1]);
    EXPECT_EQ(probe.c_Targets[2].Get(), c);
    ASSERT_TRUE(probe.c_Peer);
    // A component reference gives a type and no position. The marker at index 0 is passed over as
    // another type, and of the two probes the first wins, which its count of 1 confirms.
    EXPECT_EQ(probe.c_Peer.Get(), b->GetComponents<DataProbe>()[0]);
    EXPECT_EQ(probe.c_Peer->c_Count, 1);
    EXPECT_EQ(probe.c_AnyPart.Get(), b->GetComponent<DataProbeMarker>());
    EXPECT_EQ(probe.c_Slot.c_Holder.Get(), c) << "a reference inside a record held by value";
}

// A template whose ids "x" and "gun" are its own, while "base" exists only in the scene and
// "x" exists in both.
const char* const kTemplates = R"("templates": {"unit": {"id": "body", "name": "Unit",
    "components": [{"type": "DataProbe",
        "c_Target": "object:x",
        "c_Targets": ["object:body", "object:base", "object:x"],
        "c_Peer": "component:gun/DataProbe",
        "c_AnyPart": "component:base/DataProbeMarker",
        "c_Slot": {"c_Holder": "object:gun"}}],
    "children": [{"id": "x", "name": "LocalX"},
                 {"id": "gun", "name": "Gun", "components": [{"type": "DataProbe", "c_Target": "object:base"}]}]}},)";
// The scene's "x" shares its id with the template's child but not its name, and it stands at the
// root, so a reference that picked the wrong one shows up as a different pointer.
const char* const kSceneObjects =
    R"({"id": "x", "name": "SceneX"}, {"id": "base", "name": "Base", "components": [{"type": "DataProbeMarker"}]})";

// Each test gets a fresh engine on the same level. The template belongs to the level and not to a
// scene, so `unit` can still be spawned from after the scene has been loaded again.
class TemplateReferences : public ::testing::Test {
protected:
    void SetUp() override {
        auto result = LoadLevelText(LevelText(kSceneObjects, kTemplates), "level.json", ".");
        ASSERT_TRUE(result.level) << JoinErrors(result);
        engine = StartEngine(std::move(result));
        unit = engine->Level().FindTemplate("unit");
        // A fatal failure in SetUp keeps the test body from running, so Spawn can dereference
        // `unit` unchecked.
        ASSERT_TRUE(unit);
    }
    // Asked of the engine on each call and not stored, because a reload changes which scene is
    // current.
    Scene& scene() { return engine->CurrentScene(); }
    SceneObject& Spawn() { return scene().Instantiate(*unit); }

    std::unique_ptr<Engine> engine;
    const ObjectTemplate* unit = nullptr;
};

// Two instances are needed: with one alone, a reference to its own child could not be told from a
// reference shared by every copy.
TEST_F(TemplateReferences, InstancesReferToTheirOwnCopiesAndToTheScene) {
    SceneObject& first = Spawn();
    SceneObject& second = Spawn();
    SceneObject* base = scene().Find("Base");
    ASSERT_TRUE(base);
    // Both instances exist before either is checked, so a second spawn that redirected the first
    // one's references would be caught.
    for (SceneObject* instance : {&first, &second}) {
        SCOPED_TRACE(instance == &first ? "first instance" : "second instance");
        // Children follow the order of the template, "x" first and "gun" second, and the indices
        // below depend on it.
        ASSERT_EQ(instance->ChildCount(), 2u);
        SceneObject* localX = instance->Child(0);
        SceneObject* gun = instance->Child(1);
        const DataProbe& probe = *instance->GetComponent<DataProbe>();

        EXPECT_EQ(probe.c_Target.Get(), localX) << "the template's own id comes before the scene's";
        ASSERT_EQ(probe.c_Targets.size(), 3u);
        EXPECT_EQ(probe.c_Targets[0].Get(), instance);
        EXPECT_EQ(probe.c_Targets[1].Get(), base) << "an id only the scene has";
        EXPECT_EQ(probe.c_Targets[2].Get(), localX);
        EXPECT_EQ(probe.c_Peer.Get(), gun->GetComponent<DataProbe>());
        EXPECT_EQ(probe.c_AnyPart.Get(), base->GetComponent<DataProbeMarker>());
        EXPECT_EQ(probe.c_Slot.c_Holder.Get(), gun) << "a reference inside a record held by value";
        // The same lookup has to work for a component on a child of the template, not just for
        // those on its root.
        EXPECT_EQ(gun->GetComponent<DataProbe>()->c_Target.Get(), base);
    }
    EXPECT_NE(first.Child(0), second.Child(0));
}

// Covers both ways to lose a target: `before` had its references resolved while Base lived, and
// `after` is made from a template whose target is already gone.
TEST_F(TemplateReferences, ASceneObjectDestroyedReadsEmptyInLaterInstances) {
    SceneObject& before = Spawn();
    SceneObject* base = scene().Find("Base");
    ASSERT_TRUE(base);
    scene().Destroy(*base);
    // A frame runs between Destroy and the lookup, so the test does not depend on the object
    // vanishing at once.
    engine->RunFrame(kFrame);
    ASSERT_FALSE(scene().Find("Base"));

    SceneObject& after = Spawn();
    for (SceneObject* instance : {&before, &after}) {
        SCOPED_TRACE(instance == &before ? "made before" : "made after");
        const DataProbe& probe = *instance->GetComponent<DataProbe>();
        EXPECT_FALSE(probe.c_Targets[1]);
        EXPECT_FALSE(probe.c_AnyPart);
        EXPECT_FALSE(instance->Child(1)->GetComponent<DataProbe>()->c_Target);
        EXPECT_EQ(probe.c_Target.Get(), instance->Child(0)) << "references inside the instance stay";
    }
    engine->RunFrame(kFrame);  // and the probes read through them without harm
    // `after` was made between the two frames, so only the second one has updated its probe.
    EXPECT_EQ(after.GetComponent<DataProbe>()->m_updates, 1);
}

// The template's references to "base" must be resolved against the scene that is current at the
// time of the spawn. A target remembered from the first scene would be stale here.
TEST_F(TemplateReferences, AfterAReloadInstancesReferToTheNewScene) {
    // "test" is the scene name that LevelText writes. The new scene is looked up only after the
    // next frame has run.
    ASSERT_TRUE(engine->RequestSceneLoad("test"));
    engine->RunFrame(kFrame);
    SceneObject* base = scene().Find("Base");
    ASSERT_TRUE(base);
    const DataProbe& probe = *Spawn().GetComponent<DataProbe>();
    EXPECT_EQ(probe.c_Targets[1].Get(), base);
    EXPECT_EQ(probe.c_AnyPart.Get(), base->GetComponent<DataProbeMarker>());
}

// Follows references both ways: from a record to a template and a sprite, and from a component to
// the record.
TEST(RecordReferences, RecordsReferToTemplatesAndSpritesDefinedAnywhere) {
    testing::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // Three letters stand in for a picture: the level is expected to load with them.
    testing::WriteBytes(dir / "icon.png", "png");
    // The record comes before the sections it names.
    const std::string text = R"({"format": 1, "scene": "test",
        "probes": {"alpha": {"c_Value": 3, "c_Spawn": "template:unit", "c_Icon": "sprite:icon"}, "beta": {}},
        "templates": {"unit": {}},
        "sprites": {"icon": "icon.png"},
        "objects": [{"components": [{"type": "DataProbe", "c_Entry": "probe:alpha"}]}]})";
    auto result = LoadLevelText(text, "level.json", dir.Path());
    ASSERT_TRUE(result.level) << JoinErrors(result);
    // `alpha` points into the level. StartEngine later passes on ownership without moving the
    // level object, so the pointer is still good for the last comparison.
    const DataProbeEntry* alpha = result.level->Find<DataProbeEntry>("alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->recordId, "alpha");
    EXPECT_EQ(alpha->c_Value, 3);
    EXPECT_EQ(alpha->c_Spawn.tmpl, result.level->FindTemplate("unit"));
    EXPECT_EQ(alpha->c_Icon.sprite, result.level->FindSprite("icon"));
    ASSERT_TRUE(result.level->Find<DataProbeEntry>("beta"));
    // "beta" is written as an empty record, so its fields keep their defaults.
    EXPECT_EQ(result.level->Find<DataProbeEntry>("beta")->c_Value, 0);
    EXPECT_EQ(result.level->FindTemplate("unit")->objects.at(0).name, "unit") << "a template's name names its root";

    auto engine = StartEngine(std::move(result));
    // The object has neither id nor name in the text, so it is reached as the first root.
    const auto* probe = engine->CurrentScene().Roots()[0]->GetComponent<DataProbe>();
    EXPECT_EQ(probe->c_Entry.record, alpha);
}

}  // namespace
}  // namespace gb

namespace gb::testing {
namespace {

// A template's reference to a scene component names that very component, even after another
// component before it on the same object has gone.
TEST(SceneComponentReferences, SurviveTheLossOfAnEarlierComponentOnTheObject) {
    const char* templates = R"("templates": {"spawn": {"name": "Spawn", "components": [
        {"type": "DataProbe", "c_Peer": "component:pair/DataProbe"}]}},)";
    const char* objects = R"({"id": "pair", "name": "Pair",
        "components": [{"type": "DataProbeMarker"}, {"type": "DataProbe"}]})";
    auto result = LoadLevelText(LevelText(objects, templates), "level.json", ".");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    Scene& scene = engine->CurrentScene();
    SceneObject* pair = scene.Find("Pair");
    ASSERT_TRUE(pair);
    DataProbe* target = pair->GetComponent<DataProbe>();
    // The marker is component 0 and the probe component 1. Once the marker has gone the probe is
    // at 0, so a reference kept as position 1 would miss it.
    scene.Destroy(*pair->GetComponent<DataProbeMarker>());
    engine->RunFrame(kFrame);
    // Proves that the marker has really gone before the spawn; otherwise the next check would show
    // nothing.
    ASSERT_EQ(pair->Components().size(), 1u);

    const SceneObject& instance = scene.Instantiate(*engine->Level().FindTemplate("spawn"));
    EXPECT_EQ(instance.GetComponent<DataProbe>()->c_Peer.Get(), target);

    // Now the component goes while its object stays, so finding Pair alone must not be enough to
    // fill the reference.
    scene.Destroy(*target);
    engine->RunFrame(kFrame);
    const SceneObject& later = scene.Instantiate(*engine->Level().FindTemplate("spawn"));
    EXPECT_FALSE(later.GetComponent<DataProbe>()->c_Peer) << "a destroyed target reads empty";
}

}  // namespace
}  // namespace gb::testing
