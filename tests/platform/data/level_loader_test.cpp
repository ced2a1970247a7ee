// Level data into the scene: object fields, component fields by type, defaults, files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/data/level_data.hpp"
#include "platform/scene/object_template.hpp"
#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

namespace fs = std::filesystem;
using testing::JoinErrors;
using testing::kFrame;
using testing::LevelText;
using testing::StartEngine;
using testing::TempDir;

// Compares each component with an absolute tolerance of 1e-4, for values that pass through
// rotation arithmetic and so pick up float rounding. Numbers copied straight from the JSON are
// compared exactly elsewhere. EXPECT rather than ASSERT lets a failure report all three
// components, each labelled with what.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(LevelLoading, EveryObjectFieldLandsInTheScene) {
    const std::string text = LevelText(R"(
        {"id": "root", "name": "Root", "tag": "Player", "layer": 5, "active": true,
         "position": [1, 2, 3], "rotation": [90, 0, 90], "scale": [2, 3, 4],
         "rect": {"size": [300, 40], "pivot": [0, 1]},
         "components": [{"type": "DataProbe", "c_Count": 9}, {"type": "DataProbeMarker"}],
         "children": [{"name": "First"},
                      {"name": "Second", "active": false, "children": [{"name": "Deep"}]},
                      {"name": "Third", "rotation": [30, 45, 60]}]},
        {"name": "Later", "rotation": [0, 90, 0]})");
    // The second argument is the name that heads error messages, and the third is the directory
    // where sprite files are looked up. "." will do here because this text names no sprites.
    auto result = LoadLevelText(text, "level.json", ".");
    // The check has to come before the move below: JoinErrors prints the errors out of result, and
    // result is not used again once StartEngine has taken it.
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    const Scene& scene = engine->CurrentScene();

    // Fatal on purpose, since the lines below index Roots()[0] and Roots()[1].
    ASSERT_EQ(scene.Roots().size(), 2u);
    const SceneObject& root = *scene.Roots()[0];
    EXPECT_EQ(root.name, "Root");
    EXPECT_EQ(scene.Roots()[1]->name, "Later");
    EXPECT_EQ(root.DataId(), "root");
    EXPECT_EQ(root.tag, "Player");
    EXPECT_EQ(root.layer, 5);
    EXPECT_TRUE(root.ActiveSelf());
    // Exact equality works for these vectors because small whole numbers have exact float values
    // and nothing is computed from them.
    EXPECT_EQ(root.LocalPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(root.LocalScale(), Vec3(2, 3, 4));
    // Euler degrees apply about z first, then x: x+ turns to y+ (about z), then to z+ (about x).
    ExpectNear(root.LocalRotation() * Vec3(1, 0, 0), {0, 0, 1}, "rotation [90, 0, 90]");
    // A heading is the angle about y: 90 degrees turns forward (z+) to the right (x+).
    ExpectNear(scene.Roots()[1]->Forward(), {1, 0, 0}, "rotation [0, 90, 0]");
    EXPECT_TRUE(root.rect.present);
    EXPECT_EQ(root.rect.size, Vec2(300, 40));
    EXPECT_EQ(root.rect.pivot, Vec2(0, 1));

    ASSERT_EQ(root.Components().size(), 2u);
    EXPECT_EQ(root.Components()[0]->Class().name, "DataProbe");
    EXPECT_EQ(root.Components()[1]->Class().name, "DataProbeMarker");
    EXPECT_EQ(root.GetComponent<DataProbe>()->c_Count, 9);

    ASSERT_EQ(root.ChildCount(), 3u);
    EXPECT_EQ(root.Child(0)->name, "First");
    EXPECT_EQ(root.Child(1)->name, "Second");
    EXPECT_EQ(root.Child(2)->name, "Third");
    EXPECT_FALSE(root.Child(0)->rect.present) << "only objects given a rect carry one";
    EXPECT_FALSE(root.Child(1)->ActiveSelf());
    // Deep leaves out "active" while its parent Second sets it to false. Its own flag is therefore
    // still true, and only the flag that takes the parents into account is false. This tells the
    // two queries apart.
    const SceneObject* deep = root.Child(1)->Child(0);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->name, "Deep");
    EXPECT_TRUE(deep->ActiveSelf());
    EXPECT_FALSE(deep->ActiveInHierarchy());
    // Three different angles are used so that swapped axes cannot go unnoticed when the rotation
    // is read back as degrees.
    ExpectNear(root.Child(2)->LocalEulerAngles(), {30, 45, 60}, "Euler angles read back");
}

// The object in this level gives nothing but its component types, so whatever else is read from it
// must come from defaults. Object fields are checked against literal values, component fields
// against freshly constructed components.
TEST(LevelLoading, LeftOutFieldsTakeTheCreationDefaults) {
    auto result = LoadLevelText(LevelText(R"({"components": [{"type": "DataProbe"}, {"type": "DataProbeMarker"}]})"),
                                "level.json", ".");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    const SceneObject& object = *engine->CurrentScene().Roots()[0];

    EXPECT_EQ(object.name, "Object");
    EXPECT_EQ(object.tag, "Untagged");
    EXPECT_EQ(object.layer, 0);
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(object.LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(object.LocalRotation(), kIdentityQuat);
    EXPECT_EQ(object.LocalScale(), Vec3(1, 1, 1));
    EXPECT_FALSE(object.rect.present);

    // Every configured field equals the one of a component made in code.
    const DataProbe freshProbe;
    const DataProbeMarker freshMarker;
    // The order must match the component order in the JSON above, because the loop pairs loaded
    // and fresh components by index. Each fresh component is dumped through the ClassInfo of the
    // loaded one, so a mismatch would read it as the wrong type.
    const Component* fresh[] = {&freshProbe, &freshMarker};
    ASSERT_EQ(object.Components().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Component& loaded = *object.Components()[i];
        EXPECT_TRUE(loaded.Enabled());
        const ClassInfo& cls = loaded.Class();
        for (const FieldInfo& f : cls.fields) {
            // Going through the field list means a configured field added to either class later is
            // covered without touching this test. Fields with another role are skipped, so the
            // test says nothing about them.
            if (f.role != FieldRole::Configured) continue;
            // The values are compared in the form dump gives them, which spares the test a
            // comparison for each field type. cls.self takes a non-const pointer, hence the casts.
            // The fresh components really are const objects, so self and dump must only read:
            // writing through these pointers would be undefined behaviour.
            EXPECT_EQ(f.dump(cls.self(const_cast<Component*>(&loaded))),
                      f.dump(cls.self(const_cast<Component*>(fresh[i]))))
                << cls.name << "." << f.name;
        }
    }
}

// The second, enabled probe is the control. Without it, an update count of 0 on the first probe
// would also pass if the frame had updated nothing at all.
TEST(LevelLoading, DisabledComponentIsLoadedButDoesNotRun) {
    auto result = LoadLevelText(LevelText(R"({"name": "A", "components": [
        {"type": "DataProbe", "enabled": false, "c_Count": 4}, {"type": "DataProbe", "enabled": true}]})"),
                                "level.json", ".");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    // Run exactly once, because the enabled probe is expected to have counted one update.
    engine->RunFrame(kFrame);
    const auto probes = engine->CurrentScene().Roots()[0]->GetComponents<DataProbe>();
    // GetComponents has to return the disabled probe as well, and in the order of the JSON, for
    // the indexes below to hold.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_FALSE(probes[0]->Enabled());
    EXPECT_EQ(probes[0]->c_Count, 4) << "a disabled component still gets its fields";
    EXPECT_EQ(probes[0]->m_updates, 0);
    EXPECT_TRUE(probes[1]->Enabled());
    EXPECT_EQ(probes[1]->m_updates, 1);
}

// --- Component fields by type --------------------------------------------------------------

using FieldCheck = std::function<void(const DataProbe& probe, const Scene& scene)>;

// One row feeds both ComponentField tests: good and landed the first, bad and error the second.
// The two JSON values are pasted into the level text as they are, so a JSON string must bring its
// own quotes, as in R"("hello")".
struct FieldCase : gb::testing::NamedCase {
    const char* field;
    const char* good;   // JSON that loads
    FieldCheck landed;  // what the probe holds then
    const char* bad;    // JSON of the wrong type or out of range
    const char* error;  // the error, from the field's name on
};

// Around the probe under test: a sprite, a template, a record and a second object to refer to.
const char* const kFieldSections = R"(
    "sprites": {"icon": "icon.png"},
    "templates": {"spawn": {"name": "Spawned"}},
    "probes": {"alpha": {"c_Value": 7}},)";
// LoadWith places this object after the probe, so a reference such as "object:other" points
// forward to an object that comes later in the level.
const char* const kOtherObject =
    R"({"id": "other", "name": "Other", "layer": 3, "components": [{"type": "DataProbe"}, {"type": "DataProbeMarker"}]})";

// Searches by name, while the references under test use the id "other". The expected pointer is
// thus found without relying on the id lookup being tested.
const SceneObject* Other(const Scene& scene) { return scene.Find("Other"); }

// Many rows sit at a limit: 2147483648 is one more than the largest 32-bit int, and 1e3 counts as
// an integer because it is whole, while 2.5 does not. Layers 0, 2 and 31 set bits worth 1, 4 and
// 0x80000000, together 0x80000005. The lambdas take auto parameters, so calling a member template
// on the result of Other(s) needs the template keyword.
const FieldCase kFieldCases[] = {
    {"Bool", "c_Flag", "true", [](auto& p, auto&) { EXPECT_TRUE(p.c_Flag); }, "1",
     "c_Flag: expected true or false, got 1"},
    {"Int", "c_Count", "-42", [](auto& p, auto&) { EXPECT_EQ(p.c_Count, -42); }, R"("five")",
     R"(c_Count: expected an integer, got "five")"},
    {"IntFromWholeNumber", "c_Count", "1e3", [](auto& p, auto&) { EXPECT_EQ(p.c_Count, 1000); }, "2.5",
     "c_Count: expected an integer, got 2.5"},
    {"IntRange", "c_Count", "-2147483648", [](auto& p, auto&) { EXPECT_EQ(p.c_Count, INT32_MIN); }, "2147483648",
     "c_Count: 2147483648 is out of range (-2147483648 to 2147483647)"},
    {"Byte", "c_Small", "255", [](auto& p, auto&) { EXPECT_EQ(p.c_Small, 255); }, "-1",
     "c_Small: -1 is out of range (0 to 255)"},
    {"Int64", "c_Big", "-9223372036854775808", [](auto& p, auto&) { EXPECT_EQ(p.c_Big, INT64_MIN); },
     "9223372036854775808", "c_Big: 9223372036854775808 is out of range"},
    {"Uint64", "c_Huge", "18446744073709551615", [](auto& p, auto&) { EXPECT_EQ(p.c_Huge, UINT64_MAX); }, "-1",
     "c_Huge: -1 is out of range (0 to 18446744073709551615)"},
    {"Float", "c_Speed", "0.1", [](auto& p, auto&) { EXPECT_EQ(p.c_Speed, 0.1f); }, R"("fast")",
     R"(c_Speed: expected a number, got "fast")"},
    {"FloatRange", "c_Speed", "-3.4e38", [](auto& p, auto&) { EXPECT_EQ(p.c_Speed, -3.4e38f); }, "1e39",
     "c_Speed: 1e+39 is out of range for a float"},
    {"Double", "c_Precise", "0.1", [](auto& p, auto&) { EXPECT_EQ(p.c_Precise, 0.1); }, "true",
     "c_Precise: expected a number, got true"},
    {"String", "c_Label", R"("hello")", [](auto& p, auto&) { EXPECT_EQ(p.c_Label, "hello"); }, "5",
     "c_Label: expected a string, got 5"},
    {"Vec2", "c_Size", "[3, 4]", [](auto& p, auto&) { EXPECT_EQ(p.c_Size, Vec2(3, 4)); }, "[1, 2, 3]",
     "c_Size: expected an array of 2 numbers, got an array of 3"},
    {"Vec3", "c_Offset", "[1, 2, 3]", [](auto& p, auto&) { EXPECT_EQ(p.c_Offset, Vec3(1, 2, 3)); },
     R"([1, "x", 3])", R"(c_Offset[1]: expected a number, got "x")"},
    {"Vec4", "c_Plane", "[1, 2, 3, 4]", [](auto& p, auto&) { EXPECT_EQ(p.c_Plane, Vec4(1, 2, 3, 4)); }, "5",
     "c_Plane: expected an array of 4 numbers, got 5"},
    {"QuatFromEuler", "c_Turn", "[0, 90, 0]",
     [](auto& p, auto&) { ExpectNear(p.c_Turn * Vec3(0, 0, 1), {1, 0, 0}, "heading 90"); }, "[1, 2]",
     "c_Turn: expected Euler angles [x, y, z] or a quaternion [x, y, z, w], got an array of 2"},
    {"QuatXyzw", "c_Turn", "[0, 0, 2, 2]",
     [](auto& p, auto&) {
         // The input [0, 0, 2, 2] has length sqrt(8), about 2.83, so each 2 becomes about 0.707.
         // The next row repeats this with 3e38, whose square does not fit in a float; a length
         // computed plainly in floats would overflow to infinity.
         EXPECT_NEAR(glm::length(p.c_Turn), 1.0f, 1e-6f) << "normalised";
         // This also pins the order x, y, z, w. With z and w both 0.707, the sine and cosine of 45
         // degrees, the turn is 90 degrees about z. Were w read first, the same numbers would be a
         // half turn that sends x+ to x-.
         ExpectNear(p.c_Turn * Vec3(1, 0, 0), {0, 1, 0}, "90 degrees about z");
     },
     "[0, 0, 0, 0]", "c_Turn: a quaternion of length 0 is no rotation"},
    {"QuatNearTheFloatLimit", "c_Turn", "[0, 0, 3e38, 3e38]",
     [](auto& p, auto&) { ExpectNear(p.c_Turn * Vec3(1, 0, 0), {0, 1, 0}, "90 degrees about z"); }, "[0, 0, 1e39, 1]",
     "c_Turn[2]: 1e+39 is out of range for a float"},
    {"ColourRgb", "c_Tint", "[1, 0.5, 0]", [](auto& p, auto&) { EXPECT_EQ(p.c_Tint, (Rgba{1, 0.5f, 0, 1})); },
     "[1.5, 0, 0]", "c_Tint[0]: colour components lie between 0 and 1, got 1.5"},
    {"ColourRgba", "c_Tint", "[0.25, 0.5, 0.75, 0]",
     [](auto& p, auto&) { EXPECT_EQ(p.c_Tint, (Rgba{0.25f, 0.5f, 0.75f, 0})); }, "[0, 0, 0, -0.5]",
     "c_Tint[3]: colour components lie between 0 and 1, got -0.5"},
    {"Mat4ColumnMajor", "c_Matrix", "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]",
     [](auto& p, auto&) {
         // The first index is the column, so element [c][r] comes from position 4c + r of the JSON
         // array: [0][1] is position 1, value 2, and [3][0] is position 12, value 13. Read row by
         // row, [0][1] would be 5 instead.
         EXPECT_EQ(p.c_Matrix[0][1], 2.0f) << "column 0, row 1";
         EXPECT_EQ(p.c_Matrix[3][0], 13.0f) << "the translation's x";
         EXPECT_EQ(p.c_Matrix[3][3], 16.0f);
     },
     "[1, 2, 3]", "c_Matrix: expected 16 numbers in column-major order, got an array of 3"},
    {"LayerMaskFromLayers", "c_Mask", "[0, 2, 31]",
     [](auto& p, auto&) { EXPECT_EQ(p.c_Mask.bits, 0x80000005u); }, "[1, 32]",
     "c_Mask[1]: 32 is out of range (0 to 31)"},
    {"LayerMaskFromBits", "c_Mask", "4294967295", [](auto& p, auto&) { EXPECT_EQ(p.c_Mask.bits, 0xFFFFFFFFu); },
     "-1", "c_Mask: -1 is out of range (0 to 4294967295)"},
    {"EnumByName", "c_Mode", R"("Fast")", [](auto& p, auto&) { EXPECT_EQ(p.c_Mode, ProbeMode::Fast); },
     R"("Slow")", R"(c_Mode: unknown value "Slow" (expected one of Idle, Middle, Fast))"},
    {"EnumByNumber", "c_Mode", "0", [](auto& p, auto&) { EXPECT_EQ(p.c_Mode, ProbeMode::Idle); }, "3",
     "c_Mode: 3 is out of range (0 to 2)"},
    {"List", "c_Counts", "[1, 2, 3]", [](auto& p, auto&) { EXPECT_EQ(p.c_Counts, (std::vector<int>{1, 2, 3})); },
     R"([1, "a"])", R"(c_Counts[1]: expected an integer, got "a")"},
    {"ListNotArray", "c_Counts", "[]", [](auto& p, auto&) { EXPECT_TRUE(p.c_Counts.empty()); }, "{}",
     "c_Counts: expected an array, got an object"},
    {"ObjectRef", "c_Target", R"("object:other")",
     [](auto& p, auto& s) { EXPECT_EQ(p.c_Target.Get(), Other(s)); }, "5",
     R"(c_Target: expected a reference "object:<id>" or null, got 5)"},
    {"ObjectRefNull", "c_Target", "null", [](auto& p, auto&) { EXPECT_FALSE(p.c_Target); }, R"("other")",
     R"(c_Target: expected a reference "object:<id>" or null, got "other")"},
    {"ObjectRefList", "c_Targets", R"(["object:other", null])",
     [](auto& p, auto& s) {
         // The null entry must keep its place in the list as an empty reference, so two entries
         // are expected and not one.
         ASSERT_EQ(p.c_Targets.size(), 2u);
         EXPECT_EQ(p.c_Targets[0].Get(), Other(s));
         EXPECT_FALSE(p.c_Targets[1]);
     },
     R"(["object:other", "component:other/DataProbe"])",
     R"(c_Targets[1]: expected a reference "object:<id>" or null, got "component:other/DataProbe")"},
    {"ComponentRef", "c_Peer", R"("component:other/DataProbe")",
     [](auto& p, auto& s) { EXPECT_EQ(p.c_Peer.Get(), Other(s)->template GetComponent<DataProbe>()); },
     R"("component:other/DataProbeMarker")",
     "c_Peer: the component component:other/DataProbeMarker is not a DataProbe"},
    {"AnyComponentRef", "c_AnyPart", R"("component:other/DataProbeMarker")",
     [](auto& p, auto& s) { EXPECT_EQ(p.c_AnyPart.Get(), Other(s)->template GetComponent<DataProbeMarker>()); },
     R"("object:other")", R"(c_AnyPart: expected a reference "component:<id>/<Type>" or null, got "object:other")"},
    {"TemplateRef", "c_Spawn", R"("template:spawn")",
     [](auto& p, auto&) {
         // A failed ASSERT returns from this lambda only, which is enough to keep the lines below
         // from following an empty reference.
         ASSERT_TRUE(p.c_Spawn);
         // The template is named by its key in the "templates" section, "spawn"; "Spawned" is the
         // name of the object it holds. The at(0) call throws if there is no object, where plain
         // indexing would be undefined.
         EXPECT_EQ(p.c_Spawn.tmpl->name, "spawn");
         EXPECT_EQ(p.c_Spawn.tmpl->objects.at(0).name, "Spawned");
     },
     R"("template:nope")", R"(c_Spawn: no template named "nope" in this level)"},
    {"SpriteRef", "c_Icon", R"("sprite:icon")",
     [](auto& p, auto&) {
         ASSERT_TRUE(p.c_Icon);
         // Only the last part of the path is compared, because the directory is a temporary one.
         EXPECT_EQ(p.c_Icon->file.filename(), "icon.png");
     },
     R"("sprite:nope")", R"(c_Icon: no sprite named "nope" in this level)"},
    {"RecordRef", "c_Entry", R"("probe:alpha")",
     [](auto& p, auto&) {
         ASSERT_TRUE(p.c_Entry);
         // The record's id is its key in the "probes" section, whereas references to it use the
         // singular prefix "probe:".
         EXPECT_EQ(p.c_Entry->recordId, "alpha");
         EXPECT_EQ(p.c_Entry->c_Value, 7);
     },
     R"("item:alpha")", R"(c_Entry: expected a reference "probe:<name>" or null, got "item:alpha")"},
    {"RecordRefToNothing", "c_Entry", "null", [](auto& p, auto&) { EXPECT_FALSE(p.c_Entry); }, R"("probe:nope")",
     R"(c_Entry: no probe named "nope" in this level)"},
    {"RecordByValue", "c_Slot", R"({"c_Amount": 4, "c_Entry": "probe:alpha", "c_Holder": "object:other"})",
     [](auto& p, auto& s) {
         // The record is written in place as a nested JSON object, and the references inside it
         // must resolve just like those directly on a component.
         EXPECT_EQ(p.c_Slot.c_Amount, 4);
         EXPECT_EQ(p.c_Slot.c_Entry->c_Value, 7);
         EXPECT_EQ(p.c_Slot.c_Holder.Get(), Other(s)) << "a reference inside a record held by value";
     },
     R"({"c_Nope": 1})", R"(c_Slot.c_Nope: DataProbeSlot has no field "c_Nope")"},
    {"RecordList", "c_Slots", R"([{"c_Amount": 2}, {}])",
     [](auto& p, auto&) {
         ASSERT_EQ(p.c_Slots.size(), 2u);
         EXPECT_EQ(p.c_Slots[0].c_Amount, 2);
         EXPECT_EQ(p.c_Slots[1].c_Amount, 1) << "a field left out of a record keeps its default";
     },
     "[5]", "c_Slots[0]: expected an object of DataProbeSlot fields, got 5"},
    // Long strings are cut short in messages; the cut must not split a character.
    {"LongTextCut", "c_Count", "0", [](auto& p, auto&) { EXPECT_EQ(p.c_Count, 0); },
     R"("xééééééééééééééééééééééééééééééé")",
     R"(c_Count: expected an integer, got "xééééééééééééééééééé...")"},
};

// Each test gets a temporary directory of its own. The sprite file is written for every row, not
// just the sprite ones, since all rows share sections that list it; a sprite that cannot be read
// is an error in itself and would upset the test that expects exactly one.
class ComponentField : public ::testing::TestWithParam<FieldCase> {
protected:
    void SetUp() override {
        // After a fatal failure in SetUp, gtest skips the test body, so no level is loaded without
        // a directory.
        ASSERT_FALSE(dir.Path().empty());
        // These three bytes are no real image. The tests here only need a file that can be read.
        testing::WriteBytes(dir / "icon.png", "png");
    }
    // Builds a level whose probe has just the one field set. For field c_Count and value -42 the
    // component reads {"type": "DataProbe", "c_Count": -42}.
    LevelLoadResult LoadWith(const char* value) const {
        const std::string probe = std::string(R"({"name": "Probe", "components": [{"type": "DataProbe", ")") +
                                  GetParam().field + "\": " + value + "}]}";
        // The probe comes first so that its errors are reported under $.objects[0], the path the
        // refusal test expects.
        return LoadLevelText(LevelText(probe + ", " + kOtherObject, kFieldSections), "level.json", dir.Path());
    }
    TempDir dir;
};

TEST_P(ComponentField, GoodValueLandsOnTheComponent) {
    auto result = LoadWith(GetParam().good);
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    const Scene& scene = engine->CurrentScene();
    const DataProbe* probe = testing::ComponentAt<DataProbe>(scene, "Probe");
    ASSERT_TRUE(probe);
    // The probe and the scene belong to the running engine, so the check has to happen while
    // engine is still in scope.
    GetParam().landed(*probe, scene);
}

// A single wrong value must give a single error, with no follow-up complaints about the same
// field, and must leave no level behind.
TEST_P(ComponentField, WrongValueIsRefusedWithItsPlace) {
    const auto result = LoadWith(GetParam().bad);
    EXPECT_FALSE(result.level);
    ASSERT_EQ(result.errors.size(), 1u) << JoinErrors(result);
    const std::string expected = std::string("level.json: $.objects[0].components[0].") + GetParam().error;
    // Only the start of the message is compared, so a row may stop early: the Int64 one ends at
    // "is out of range" and leaves out the limits. If the actual message is shorter than expected,
    // substr returns all of it and the comparison fails with both texts shown.
    EXPECT_EQ(result.errors[0].substr(0, expected.size()), expected);
}

// The case names become part of the test names, so gtest needs them to be unique within the table
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Types, ComponentField, ::testing::ValuesIn(kFieldCases),
                         gb::testing::CaseName);

// --- Files ---------------------------------------------------------------------------------

class LevelFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }
    TempDir dir;
    // The sprite path is relative, which lets each test decide what lies at art/icon.png beside
    // the level. A component refers to the sprite too, so a sprite that fails to load causes a
    // second error there.
    const std::string level = LevelText(R"({"name": "A", "components": [{"type": "DataProbe", "c_Icon": "sprite:icon"}]})",
                                        R"("sprites": {"icon": "art/icon.png"},)");
};

TEST_F(LevelFile, SpritesAreFoundBesideTheLevelFile) {
    fs::create_directories(dir / "levels" / "art");
    testing::WriteBytes(dir / "levels" / "art" / "icon.png", "png");
    // The level goes into a subdirectory rather than the top of the temporary directory, so a
    // sprite path resolved against any other directory would not find the picture.
    testing::WriteBytes(dir / "levels" / "one.json", level);
    auto result = LoadLevelFile(dir / "levels" / "one.json");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    // The scene name does not follow the file name, which is one.json here.
    EXPECT_EQ(result.level->sceneName, "test");
    ASSERT_TRUE(result.level->FindSprite("icon"));
    // The stored path is the level's directory joined with the relative path from the JSON, not
    // the relative path alone.
    EXPECT_EQ(result.level->FindSprite("icon")->file, dir / "levels" / "art" / "icon.png");
}

TEST_F(LevelFile, ProblemsWithTheFileItselfAreNamed) {
    fs::create_directories(dir / "art" / "icon.png");  // a directory where the sprite should be
    testing::WriteBytes(dir / "sprite-dir.json", level);
    // Each expected text starts with the path as it was passed in. The third case differs from the
    // rest: its level file reads well and the fault lies in the sprite, so the message goes on
    // with the place in the JSON, $.sprites.icon.
    const struct {
        fs::path file;
        std::string error;
    } cases[] = {
        {dir / "missing.json", (dir / "missing.json").string() + ": cannot read the level file"},
        {dir.Path(), dir.Path().string() + ": is a directory, not a regular file; a level is a JSON file"},
        {dir / "sprite-dir.json", (dir / "sprite-dir.json").string() + ": $.sprites.icon: cannot read the sprite file"},
        // A device is refused before it is read: one that never ends would be read forever.
        {"/dev/zero", "/dev/zero: is a device, not a regular file; a level is a JSON file"},
    };
    for (const auto& c : cases) {
        const auto result = LoadLevelFile(c.file);
        EXPECT_FALSE(result.level) << c.file;
        // A sprite that cannot be read is also missing for the component that names it.
        ASSERT_FALSE(result.errors.empty());
        // Only the first error is compared, so the problem with the file must be reported ahead of
        // any that follow from it, such as the component's missing sprite.
        EXPECT_EQ(result.errors[0].substr(0, c.error.size()), c.error) << JoinErrors(result);
    }
}

}  // namespace
}  // namespace gb
