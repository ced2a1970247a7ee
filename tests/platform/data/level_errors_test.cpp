// Bad level data: every problem is reported with the file, the JSON path and what is wrong,
// the level is refused, and nothing crashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/level_data.hpp"
#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/named_case.hpp"

namespace gb {
namespace {

using testing::JoinErrors;
using testing::LevelText;

// One row of the table below. With a base class in an aggregate, the first string of a row
// initialises NamedCase and the next two fill the members here, so a row reads: case name, level
// text, expected error.
struct ErrorCase : gb::testing::NamedCase {
    std::string text;
    std::string error;  // the start of one of the errors
};

// Wraps the given fields in one object whose first component is a DataProbe, which is why the
// paths expected from it begin with $.objects[0].components[0]. The fields are pasted straight
// after a comma, so they must not be empty: a comma before the closing brace is invalid JSON and
// the row would then test the parser instead.
std::string Probe(const std::string& fields) {
    return R"({"id": "p", "components": [{"type": "DataProbe", )" + fields + "}]}";
}

// An object that has a DataProbeMarker but no DataProbe. Rows append it after Probe, so it becomes
// objects[1] and the reference to it points forward. That separates three faults:
// component:a/DataProbe finds the object but not the component, component:a/DataProbeMarker finds
// a component of the wrong type for c_Peer, and component:a/Nope names an unknown type.
const char* const kA = R"({"id": "a", "name": "A", "components": [{"type": "DataProbeMarker"}]})";

// Each row is a level with a fault and the error that must be among those reported for it. Extra
// sections passed as the second argument of LevelText bring their own trailing comma. Ids are
// scoped: "inner" belongs to template "one", so neither template "two" nor the scene may refer to
// it, and both rows expect the same answer as for an id that does not exist.
std::vector<ErrorCase> ErrorCases() {
    // Numeric rows sit just past a limit or well over it: layers 32 and -1 against 0 to 31, 300
    // against 0 to 255, and 1e39 against the largest float, about 3.4e38.
    // FieldsAfterARefusedComponent expects an error from components[1] although components[0] is
    // refused, so reading has to go on after a bad component. The MissingSprite row stops before
    // the file path, which keeps it independent of the directory.
    return {
        // The file as a whole.
        {"BadJson", "{\"format\": 1,\n \"scene\": oops}", "level.json: $: invalid JSON at 2:11: "},
        {"TruncatedJson", R"({"format": 1, "scene": "t")", "level.json: $: invalid JSON at 1:"},
        {"EmptyText", "", "level.json: $: invalid JSON at 1:1: "},
        {"NotAnObject", "[1, 2]", "level.json: $: a level file is a JSON object, got an array of 2"},
        {"MissingFormat", R"({"scene": "t", "objects": []})", R"(level.json: $: missing "format": 1)"},
        {"MissingScene", R"({"format": 1, "objects": []})", R"(level.json: $: missing "scene": the scene's name)"},
        {"WrongFormat", R"({"format": 2, "scene": "t"})", "level.json: $.format: this game reads format 1, got 2"},
        {"FormatAsText", R"({"format": "1", "scene": "t"})",
         R"(level.json: $.format: this game reads format 1, got "1")"},
        {"SceneNotText", R"({"format": 1, "scene": 7})", "level.json: $.scene: expected the scene's name"},
        {"UnknownSection", LevelText("", R"("widgets": {},)"), R"(level.json: $.widgets: unknown section "widgets")"},
        {"ObjectsNotArray", R"({"format": 1, "scene": "t", "objects": {}})",
         "level.json: $.objects: expected an array of objects, got an object"},
        {"TemplatesNotObject", LevelText("", R"("templates": [],)"),
         "level.json: $.templates: expected an object of templates by name, got an array of 0"},
        {"SpritesNotObject", LevelText("", R"("sprites": "icon.png",)"),
         "level.json: $.sprites: expected an object of sprite files by name, got \"icon.png\""},
        {"RecordsNotObject", LevelText("", R"("probes": [],)"),
         "level.json: $.probes: expected an object of records by id, got an array of 0"},

        // Objects.
        {"ObjectNotObject", LevelText("5"), "level.json: $.objects[0]: expected an object description, got 5"},
        {"UnknownObjectField", LevelText(R"({"colour": 1})"),
         R"(level.json: $.objects[0].colour: an object has no field "colour")"},
        {"LayerAbove", LevelText(R"({"layer": 32})"), "level.json: $.objects[0].layer: 32 is out of range (0 to 31)"},
        {"LayerBelow", LevelText(R"({"layer": -1})"), "level.json: $.objects[0].layer: -1 is out of range (0 to 31)"},
        {"LayerNotNumber", LevelText(R"({"layer": "UI"})"),
         R"(level.json: $.objects[0].layer: expected an integer, got "UI")"},
        {"NameNotText", LevelText(R"({"name": null})"), "level.json: $.objects[0].name: expected a string, got null"},
        {"ActiveNotBool", LevelText(R"({"active": "yes"})"),
         R"(level.json: $.objects[0].active: expected true or false, got "yes")"},
        {"PositionTooShort", LevelText(R"({"position": [1, 2]})"),
         "level.json: $.objects[0].position: expected an array of 3 numbers, got an array of 2"},
        {"PositionOutOfRange", LevelText(R"({"position": [1e39, 0, 0]})"),
         "level.json: $.objects[0].position[0]: 1e+39 is out of range for a float"},
        {"RotationTooLong", LevelText(R"({"rotation": [0, 0, 0, 1, 0]})"),
         "level.json: $.objects[0].rotation: expected Euler angles [x, y, z] or a quaternion [x, y, z, w]"},
        {"RectNotObject", LevelText(R"({"rect": [100, 100]})"),
         R"(level.json: $.objects[0].rect: expected {"size": [w, h], "pivot": [x, y]}, got an array of 2)"},
        {"RectUnknownKey", LevelText(R"({"rect": {"anchor": [0, 0]}})"),
         R"(level.json: $.objects[0].rect.anchor: a rect has "size" and "pivot", not "anchor")"},
        {"ChildrenNotArray", LevelText(R"({"children": {}})"),
         "level.json: $.objects[0].children: expected an array of child objects, got an object"},
        {"ComponentsNotArray", LevelText(R"({"components": {"type": "DataProbe"}})"),
         "level.json: $.objects[0].components: expected an array of components, got an object"},
        {"DuplicateIds", LevelText(R"({"id": "a"}, {"id": "a"})"),
         R"(level.json: $.objects[1].id: the id "a" is used twice)"},
        {"DuplicateIdInChildren", LevelText(R"({"id": "a", "children": [{"id": "a"}]})"),
         R"(level.json: $.objects[0].children[0].id: the id "a" is used twice)"},
        {"IdWithSlash", LevelText(R"({"id": "a/b"})"), "level.json: $.objects[0].id: an id cannot hold '/'"},
        {"IdEmpty", LevelText(R"({"id": ""})"), R"(level.json: $.objects[0].id: expected a non-empty id string, got "")"},

        // Components.
        {"ComponentWithoutType", LevelText(R"({"components": [{"c_Count": 1}]})"),
         R"(level.json: $.objects[0].components[0]: expected a component {"type": "<Class>", ...}, got an object)"},
        {"UnknownComponentType", LevelText(R"({"components": [{"type": "NoSuchThing"}]})"),
         R"(level.json: $.objects[0].components[0].type: unknown component type "NoSuchThing")"},
        {"RecordTypeAsComponent", LevelText(R"({"components": [{"type": "DataProbeEntry", "c_Value": 1}]})"),
         R"(level.json: $.objects[0].components[0].type: unknown component type "DataProbeEntry")"},
        {"FieldsAfterARefusedComponent",
         LevelText(R"({"components": [{"type": "DataProbeSlot"}, {"type": "DataProbe", "c_Count": "x"}]})"),
         R"(level.json: $.objects[0].components[1].c_Count: expected an integer, got "x")"},
        {"UnknownField", LevelText(Probe(R"("c_Nope": 1)")),
         R"(level.json: $.objects[0].components[0].c_Nope: DataProbe has no field "c_Nope")"},
        {"RuntimeField", LevelText(Probe(R"("m_seen": 1)")),
         R"(level.json: $.objects[0].components[0].m_seen: "m_seen" is runtime state of DataProbe, not configurable)"},
        {"EnabledNotBool", LevelText(Probe(R"("enabled": 0)")),
         "level.json: $.objects[0].components[0].enabled: expected true or false, got 0"},
        {"WrongType", LevelText(Probe(R"("c_Label": ["a"])")),
         "level.json: $.objects[0].components[0].c_Label: expected a string, got an array of 1"},
        {"IntOutOfRange", LevelText(Probe(R"("c_Small": 300)")),
         "level.json: $.objects[0].components[0].c_Small: 300 is out of range (0 to 255)"},
        {"WrongTypeInChild",
         LevelText(R"({"children": [{}, {"components": [{"type": "DataProbe", "c_Count": true}]}]})"),
         "level.json: $.objects[0].children[1].components[0].c_Count: expected an integer, got true"},
        {"WrongTypeInTemplate",
         LevelText("", R"("templates": {"t": {"components": [{"type": "DataProbe", "c_Count": "x"}]}},)"),
         R"(level.json: $.templates.t.components[0].c_Count: expected an integer, got "x")"},
        {"WrongTypeInTemplateChild",
         LevelText("", R"("templates": {"t": {"children": [{"components": [{"type": "DataProbe", "c_Flag": 1}]}]}},)"),
         "level.json: $.templates.t.children[0].components[0].c_Flag: expected true or false, got 1"},

        // References to nothing.
        {"ObjectRefToNothing", LevelText(Probe(R"("c_Target": "object:ghost")")),
         R"(level.json: $.objects[0].components[0].c_Target: no object with the id "ghost")"},
        {"ObjectRefEmptyId", LevelText(Probe(R"("c_Target": "object:")")),
         R"(level.json: $.objects[0].components[0].c_Target: expected a reference "object:<id>" or null)"},
        {"ComponentRefToNothing", LevelText(Probe(R"("c_Peer": "component:ghost/DataProbe")")),
         R"(level.json: $.objects[0].components[0].c_Peer: no object with the id "ghost")"},
        {"ComponentRefObjectLacksIt", LevelText(Probe(R"("c_Peer": "component:a/DataProbe")") + ", " + kA),
         R"(level.json: $.objects[0].components[0].c_Peer: the object "a" has no DataProbe component)"},
        {"ComponentRefWrongTypeForField", LevelText(Probe(R"("c_Peer": "component:a/DataProbeMarker")") + ", " + kA),
         "level.json: $.objects[0].components[0].c_Peer: the component component:a/DataProbeMarker is not a DataProbe"},
        {"ComponentRefUnknownType", LevelText(Probe(R"("c_AnyPart": "component:a/Nope")") + ", " + kA),
         R"(level.json: $.objects[0].components[0].c_AnyPart: unknown component type "Nope")"},
        {"ComponentRefWithoutType", LevelText(Probe(R"("c_AnyPart": "component:a")") + ", " + kA),
         R"(level.json: $.objects[0].components[0].c_AnyPart: expected "component:<id>/<Type>", got "component:a")"},
        {"RefToAnotherTemplatesObject",
         LevelText("", R"("templates": {"one": {"id": "inner"},
                                         "two": {"components": [{"type": "DataProbe", "c_Target": "object:inner"}]}},)"),
         R"(level.json: $.templates.two.components[0].c_Target: no object with the id "inner")"},
        {"RefInSceneToTemplateObject",
         LevelText(Probe(R"("c_Target": "object:inner")"), R"("templates": {"one": {"id": "inner"}},)"),
         R"(level.json: $.objects[0].components[0].c_Target: no object with the id "inner")"},
        {"MissingSprite", LevelText("", R"("sprites": {"icon": "missing.png"},)"),
         "level.json: $.sprites.icon: cannot read the sprite file "},
        {"SpriteNotText", LevelText("", R"("sprites": {"icon": 3},)"),
         "level.json: $.sprites.icon: expected the sprite's file name, got 3"},
        {"MissingTemplate", LevelText(Probe(R"("c_Spawn": "template:nope")")),
         R"(level.json: $.objects[0].components[0].c_Spawn: no template named "nope" in this level)"},
        {"MissingRecord", LevelText(Probe(R"("c_Entry": "probe:nope")")),
         R"(level.json: $.objects[0].components[0].c_Entry: no probe named "nope" in this level)"},

        // Records.
        {"RecordUnknownField", LevelText("", R"("probes": {"a": {"c_Nope": 1}},)"),
         R"(level.json: $.probes.a.c_Nope: DataProbeEntry has no field "c_Nope")"},
        {"RecordWrongType", LevelText("", R"("probes": {"a": {"c_Value": 1.5}},)"),
         "level.json: $.probes.a.c_Value: expected an integer, got 1.5"},
        {"RecordNotObject", LevelText("", R"("probes": {"a": 5},)"),
         "level.json: $.probes.a: expected an object of DataProbeEntry fields, got 5"},
        {"RecordMissingTemplate", LevelText("", R"("probes": {"a": {"c_Spawn": "template:x"}},)"),
         R"(level.json: $.probes.a.c_Spawn: no template named "x" in this level)"},
        {"RecordInRecordMissing", LevelText(Probe(R"("c_Slot": {"c_Entry": "probe:x"})")),
         R"(level.json: $.objects[0].components[0].c_Slot.c_Entry: no probe named "x" in this level)"},
    };
}

// Has no state of its own: the fixture exists to carry the row as its parameter, so every row runs
// and fails as a separate test.
class LevelError : public ::testing::TestWithParam<ErrorCase> {};

// Holds every row to the same contract: no level comes back, at least one error does, all errors
// name the file, and one of them begins with the row's text.
TEST_P(LevelError, IsReportedWithFileAndPathAndTheLevelRefused) {
    // The second argument is just the name that errors must start with; the text comes from the
    // row and no such file is opened for it.
    const auto result = LoadLevelText(GetParam().text, "level.json", ".");
    EXPECT_FALSE(result.level);
    // Stops here on an empty list, since a refusal without a reason is a failure of its own and
    // the search below would have nothing to look at.
    ASSERT_FALSE(result.errors.empty());
    bool found = false;
    for (const auto& e : result.errors) {
        // Searching backwards from position 0 can match at position 0 alone, so this is a "starts
        // with" test that does not scan the rest of a long message. It applies to every error,
        // including those the row did not ask for.
        EXPECT_EQ(e.rfind("level.json: ", 0), 0u) << e;
        // Once true it stays true, so the expected error may stand anywhere in the list and other
        // errors beside it do no harm.
        found = found || e.rfind(GetParam().error, 0) == 0;
    }
    EXPECT_TRUE(found) << "expected an error starting with\n  " << GetParam().error << "\ngot\n" << JoinErrors(result);
}

// The test framework requires parameter names to be unique and made of letters, digits and
// underscores, so a new row needs an unused name of that form.
INSTANTIATE_TEST_SUITE_P(Cases, LevelError, ::testing::ValuesIn(ErrorCases()),
                         gb::testing::CaseName);

// Gives 150 objects one fault each. The count has to stay above LoadContext::kMaxErrors, or the
// closing notice would not appear and the size check would fail.
TEST(LevelErrors, AllAreFoundInOneReadingUpToALimit) {
    std::string objects;
    // The separator is empty for the first object and ", " for the others, because JSON allows no
    // leading comma. Wrapping it in std::string makes the + a concatenation; two character
    // pointers cannot be added.
    for (int i = 0; i < 150; ++i) objects += std::string(i ? ", " : "") + R"({"layer": 40})";
    const auto result = LoadLevelText(LevelText(objects), "level.json", ".");
    EXPECT_FALSE(result.level);
    // The one extra entry is the notice that reporting stopped. This has to be an ASSERT because
    // the lines below index the list and take its last element.
    ASSERT_EQ(result.errors.size(), LoadContext::kMaxErrors + 1);
    EXPECT_EQ(result.errors[0], "level.json: $.objects[0].layer: 40 is out of range (0 to 31)");
    // Entry 99 is still an ordinary error, in object order, which means that the limit is at least
    // 100.
    EXPECT_EQ(result.errors[99], "level.json: $.objects[99].layer: 40 is out of range (0 to 31)");
    EXPECT_EQ(result.errors.back(), "level.json: too many errors, stopped reporting");
}

// --- Nesting depth -------------------------------------------------------------------------

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Bracket number n stands in column n and opens level n, so the first one too deep is at column
// 129. The exact count of one error shows that nothing further is reported once reading has
// stopped.
TEST(LevelDepth, DeepNestingIsRefusedBeforeItIsBuilt) {
    // 200 KB of brackets: built, copied or printed recursively this would overflow the stack.
    // Reading stops at the first level too deep.
    const auto deep = LoadLevelText(Nested(100000), "level.json", ".");
    EXPECT_FALSE(deep.level);
    ASSERT_EQ(deep.errors.size(), 1u);
    EXPECT_EQ(deep.errors[0], "level.json: $: at 1:129: nesting deeper than 128 levels");

    // The same fault deep inside an otherwise valid level, spread over three lines so that the
    // line number is tested too. The 100000 brackets are left open, so the text is also malformed
    // further on, but the depth fault comes earlier and is the one expected.
    const std::string inField =
        "{\"format\": 1, \"scene\": \"t\",\n\"objects\": [{\"components\": [{\"type\": \"DataProbe\",\n"
        "  \"c_Counts\": " + std::string(100000, '[') + "}]}]}";
    const auto field = LoadLevelText(inField, "level.json", ".");
    EXPECT_FALSE(field.level);
    ASSERT_EQ(field.errors.size(), 1u);
    // The field's value starts five levels down (file, objects, object, components, component),
    // so its 124th bracket is the 129th level: column 124 after the 14 characters before it.
    EXPECT_EQ(field.errors[0], "level.json: $: at 3:138: nesting deeper than 128 levels");

    // The first fault in reading order is the one told: broken syntax before the nesting.
    const auto broken = LoadLevelText("{\"format\": 1,, \"x\": " + Nested(100000) + "}", "level.json", ".");
    ASSERT_EQ(broken.errors.size(), 1u);
    // Column 14 is the second of the two commas. The message is searched for the position alone,
    // which leaves the parser's wording free.
    EXPECT_NE(broken.errors[0].find("invalid JSON at 1:14"), std::string::npos) << broken.errors[0];
}

// Tests both sides of the boundary. At 128 levels the text gets past the depth check and is
// refused for the next reason, being an array; one level more and the depth is the reason.
TEST(LevelDepth, TheCapIs128Levels) {
    const auto at = LoadLevelText(Nested(128), "level.json", ".");
    ASSERT_EQ(at.errors.size(), 1u);
    EXPECT_EQ(at.errors[0], "level.json: $: a level file is a JSON object, got an array of 1")
        << "128 levels pass the depth check";
    const auto over = LoadLevelText(Nested(129), "level.json", ".");
    ASSERT_EQ(over.errors.size(), 1u);
    EXPECT_EQ(over.errors[0], "level.json: $: at 1:129: nesting deeper than 128 levels");
}

// Objects nested as children, the deepest one's last value at exactly `depth` levels.
std::string ChildChain(int depth, const std::string& leafFields) {
    // The file is level 1, "objects" 2 and its first object 3; each child adds two.
    const int children = (depth - 1 - 3) / 2;
    // For a depth of 128 there are (128 - 4) / 2 = 62 children. Child 62 is then at level 3 + 2 *
    // 62 = 127, and an array or object among its fields opens level 128. The division is exact for
    // an even depth.
    std::string text = R"({"format": 1, "scene": "t", "objects": [{"name": "L0")";
    // No object is closed in this loop, so each new child lands inside the one before it, and the
    // leaf fields added next belong to the deepest.
    for (int i = 1; i <= children; ++i) text += R"(, "children": [{"name": "L)" + std::to_string(i) + "\"";
    text += ", " + leafFields;
    // Closes each child and the array around it. The return line then closes L0, the objects array
    // and the file.
    for (int i = 0; i < children; ++i) text += "}]";
    return text + "}]}";
}

// Checks the cap with a real level instead of bare brackets: what passes the depth check must also
// be built and started, and then hold its deepest value.
TEST(LevelDepth, ALevelJustUnderTheCapLoads) {
    auto fits = LoadLevelText(ChildChain(128, R"("position": [1, 2, 3])"), "level.json", ".");
    ASSERT_TRUE(fits.level) << JoinErrors(fits);
    // The load result is moved into the engine, so it must not be read after this line; the error
    // text was needed before it.
    auto engine = testing::StartEngine(std::move(fits));
    SceneObject* leaf = engine->CurrentScene().Roots()[0];
    while (leaf->ChildCount() > 0) leaf = leaf->Child(0);
    // Names run from L0 to L62, so this confirms that all 62 children were built and not just the
    // top of the chain.
    EXPECT_EQ(leaf->name, "L62");
    EXPECT_EQ(leaf->LocalPosition(), Vec3(1, 2, 3));

    // The rect object takes level 128 and the size array inside it opens level 129, so the same
    // chain is now one level too deep.
    const auto over = LoadLevelText(ChildChain(128, R"("rect": {"size": [1, 2]})"), "level.json", ".");
    EXPECT_FALSE(over.level);
    ASSERT_EQ(over.errors.size(), 1u);
    EXPECT_NE(over.errors[0].find("nesting deeper than 128 levels"), std::string::npos) << over.errors[0];
}

// The name holds 300 brackets, far over the cap of 128, and must load because they are text and
// open no levels.
TEST(LevelDepth, BracketsInsideStringsDoNotCount) {
    // An escaped quote before the brackets keeps them inside the string.
    const std::string name = R"(\")" + std::string(300, '[') + R"(\"[{\\)";
    auto result = LoadLevelText(LevelText(R"({"name": ")" + name + "\"}"), "level.json", ".");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    // After unescaping, the name is a quote, the 300 brackets, a quote, an opening bracket, an
    // opening brace and one backslash, so the text arrives whole.
    EXPECT_EQ(result.level->sceneData.objects.at(0).name, "\"" + std::string(300, '[') + "\"[{\\");
}

}  // namespace
}  // namespace gb
