// The state dump: its shape, references by uid, and floats that read back exactly.
#include "platform/data/scene_dump.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/data/level_data.hpp"
#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/named_case.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

using testing::JoinErrors;
using testing::kFrame;
using testing::LevelText;
using testing::StartEngine;

// The assertions end only this helper and not the calling test, which goes on to its next check.
// `what` names the value in the failure text. The size is checked before any indexing.
void ExpectFloats(const Json& actual, std::initializer_list<float> expected, const char* what) {
    ASSERT_TRUE(actual.is_array()) << what << ": " << actual.dump();
    ASSERT_EQ(actual.size(), expected.size()) << what;
    size_t i = 0;
    for (float e : expected) {
        // The tolerance absorbs the rounding of world poses and rotations; exact floats are tested
        // separately by DumpedFloat.
        EXPECT_NEAR(actual[i].get<double>(), e, 1e-6) << what << "[" << i << "]";
        ++i;
    }
}

// One level sets many kinds of field, and each test reads the same finished dump. The engine is
// kept alive beside it because Uid asks the live scene for the numbers the dump should contain.
class SceneDumpShape : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        testing::WriteBytes(dir / "icon.png", "png");
        // "root" refers forward to "other". c_AnyPart, c_Targets, c_Turn and c_Tint are left out,
        // so the field test sees their defaults.
        auto result = LoadLevelText(LevelText(R"(
            {"id": "root", "name": "Root", "tag": "Player", "layer": 4,
             "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
             "components": [{"type": "DataProbe", "c_Target": "object:other", "c_Peer": "component:other/DataProbe",
                             "c_Spawn": "template:spawn", "c_Icon": "sprite:icon", "c_Entry": "probe:alpha",
                             "c_Mode": "Fast", "c_Mask": [0, 2], "c_Huge": 18446744073709551615,
                             "c_Matrix": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16],
                             "c_Slot": {"c_Amount": 2, "c_Holder": "object:root"}}],
             "children": [{"name": "Child", "active": false, "position": [1, 0, 0],
                           "children": [{"name": "Grand"}]}]},
            {"id": "other", "name": "Other", "components": [{"type": "DataProbe", "enabled": false}]})",
                                              R"("sprites": {"icon": "icon.png"}, "templates": {"spawn": {}},
                                                 "probes": {"alpha": {}},)"),
                                    "level.json", dir.Path());
        ASSERT_TRUE(result.level) << JoinErrors(result);
        engine = StartEngine(std::move(result));
        // Exactly one frame runs before the dump; the field test relies on this when it expects
        // m_updates to be 1.
        engine->RunFrame(kFrame);
        // Through text, as tools read it.
        dump = Json::parse(DumpScene(engine->CurrentScene(), 0).dump());
    }
    // Gives text because the dump writes references as text, such as "object:" followed by the
    // number. The path must name an object in the scene, as the result of Find is dereferenced
    // directly.
    std::string Uid(const char* path) const {
        return std::to_string(engine->CurrentScene().Find(path)->Uid());
    }
    // Members are destroyed in reverse order, so the directory outlives the engine.
    testing::TempDir dir;
    std::unique_ptr<Engine> engine;
    Json dump;
};

TEST_F(SceneDumpShape, ListsEveryObjectInHierarchyOrderWithItsPose) {
    // The frame number is the second argument given to DumpScene and not the engine's own count:
    // one frame has run, yet 0 is expected.
    EXPECT_EQ(dump["frame"], 0);
    EXPECT_TRUE(dump["time"].is_number());
    const Json& objects = dump["objects"];
    ASSERT_EQ(objects.size(), 4u);
    // Depth first: a root's whole subtree comes before the next root, so Grand precedes Other.
    const char* paths[] = {"Root", "Root/Child", "Root/Child/Grand", "Other"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(objects[i]["path"], paths[i]);
        EXPECT_EQ(std::to_string(objects[i]["uid"].get<uint64_t>()), Uid(paths[i]));
        // A level's objects are made parents first, in file order: their creation numbers rise.
        if (i > 0) {
            EXPECT_GT(objects[i]["uid"].get<uint64_t>(), objects[i - 1]["uid"].get<uint64_t>());
        }
        for (const char* key : {"uid", "path", "name", "tag", "layer", "active", "activeInHierarchy", "position",
                                "localPosition", "rotation", "localScale", "components"})
            EXPECT_TRUE(objects[i].contains(key)) << paths[i] << " lacks " << key;
    }

    const Json& root = objects[0];
    EXPECT_EQ(root["name"], "Root");
    EXPECT_EQ(root["tag"], "Player");
    EXPECT_EQ(root["layer"], 4);
    EXPECT_EQ(root["active"], true);
    ExpectFloats(root["position"], {1, 2, 3}, "root position");
    // A turn of 90 degrees about y has a half angle of 45, whose sine and cosine are both about
    // 0.7071; they land in y and w.
    ExpectFloats(root["rotation"], {0, 0.70710677f, 0, 0.70710677f}, "rotation as [x, y, z, w]");
    ExpectFloats(root["localScale"], {2, 2, 2}, "root scale");

    const Json& child = objects[1];
    EXPECT_EQ(child["active"], false);
    // "active" is the object's own flag, while "activeInHierarchy" also takes in its ancestors.
    // Child is off by its own flag; Grand below is on by its own and off through Child.
    EXPECT_EQ(child["activeInHierarchy"], false);
    // The local position is the one in the level. For the world position, (1, 0, 0) scaled by 2 is
    // (2, 0, 0), turned by 90 degrees about y is (0, 0, -2), and moved by the root's (1, 2, 3) is
    // (1, 2, 1).
    ExpectFloats(child["localPosition"], {1, 0, 0}, "child local position");
    // World: the parent's scale of 2 and heading of 90 degrees turn x+ into z- twice as far.
    ExpectFloats(child["position"], {1, 2, 1}, "child world position");
    EXPECT_EQ(objects[2]["active"], true);
    EXPECT_EQ(objects[2]["activeInHierarchy"], false) << "an inactive parent's child is listed too";
}

TEST_F(SceneDumpShape, EveryObjectNamesItsParentByUidAndRootsNull) {
    const Json& objects = dump["objects"];
    ASSERT_EQ(objects.size(), 4u);
    // Listed in the order of the dump, since the loop pairs the two by index.
    const std::pair<const char*, const char*> parentOf[] = {
        {"Root", nullptr}, {"Root/Child", "Root"}, {"Root/Child/Grand", "Root/Child"}, {"Other", nullptr}};
    for (size_t i = 0; i < 4; ++i) {
        // A root must carry the key with a null value and not leave it out. Asking first also
        // keeps the lines below from indexing a missing key.
        ASSERT_TRUE(objects[i].contains("parent")) << parentOf[i].first;
        if (!parentOf[i].second) EXPECT_TRUE(objects[i]["parent"].is_null()) << parentOf[i].first;
        else EXPECT_EQ(std::to_string(objects[i]["parent"].get<uint64_t>()), Uid(parentOf[i].second)) << parentOf[i].first;
    }
}

TEST_F(SceneDumpShape, ListsEveryRegisteredFieldWithReferencesByUid) {
    const Json& components = dump["objects"][0]["components"];
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0]["type"], "DataProbe");
    EXPECT_EQ(components[0]["enabled"], true);
    // Index 3 is Other, whose probe the level disables: a disabled component is still listed.
    EXPECT_EQ(dump["objects"][3]["components"][0]["enabled"], false);

    const Json& fields = components[0]["fields"];
    // The two lists are compared as vectors, so a field that is missing, extra or out of place
    // fails the test.
    std::vector<std::string> names, registered;
    for (const auto& [key, value] : fields.items()) names.push_back(key);
    for (const FieldInfo& f : ClassOf<DataProbe>().fields) registered.push_back(f.name);
    EXPECT_EQ(names, registered) << "configured and runtime fields, in registration order";

    EXPECT_EQ(fields["m_updates"], 1);
    // The level's id "other" is replaced by the uid of the live object. Templates, sprites and
    // records below keep the names they have in the level.
    EXPECT_EQ(fields["c_Target"], "object:" + Uid("Other"));
    EXPECT_EQ(fields["c_Peer"], "component:" + Uid("Other") + "/DataProbe");
    // An unset reference is dumped as null, but an unset list as an empty array.
    EXPECT_TRUE(fields["c_AnyPart"].is_null());
    EXPECT_EQ(fields["c_Targets"], Json::array());
    EXPECT_EQ(fields["c_Spawn"], "template:spawn");
    EXPECT_EQ(fields["c_Icon"], "sprite:icon");
    EXPECT_EQ(fields["c_Entry"], "probe:alpha");
    EXPECT_EQ(fields["c_Mode"], "Fast");
    // Bits 0 and 2 give 1 + 4 = 5: the mask is read from a list of bits and dumped as one number.
    EXPECT_EQ(fields["c_Mask"], 5);
    // The largest 64-bit value does not fit a double, which would round it up to 2 to the 64th, so
    // it must stay an integer all the way from the level text to the dump.
    EXPECT_EQ(fields["c_Huge"], UINT64_MAX);
    EXPECT_EQ(fields["c_Matrix"], Json::parse("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]"))
        << "column-major, as read";
    // Not set in the level: the identity rotation, with w last.
    EXPECT_EQ(fields["c_Turn"], Json::parse("[0, 0, 0, 1]"));
    EXPECT_EQ(fields["c_Tint"], Json::parse("[1, 1, 1, 1]"));
    // A record held by value is dumped as a nested object, its own references included; the unset
    // c_Entry is null here too.
    EXPECT_EQ(fields["c_Slot"], (Json{{"c_Amount", 2}, {"c_Entry", nullptr}, {"c_Holder", "object:" + Uid("Root")}}));
}

TEST(SceneDump, ReferencesToDestroyedTargetsAreNull) {
    auto result = LoadLevelText(LevelText(R"({"components": [{"type": "DataProbe", "c_Target": "object:b",
        "c_Peer": "component:b/DataProbe"}]}, {"id": "b", "name": "B", "components": [{"type": "DataProbe"}]})"),
                                "level.json", ".");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    engine->CurrentScene().Destroy(*engine->CurrentScene().Find("B"));
    engine->RunFrame(kFrame);
    const Json dump = DumpScene(engine->CurrentScene(), 0);
    // B itself must have left the dump, so the two nulls below concern a target that is really
    // gone.
    ASSERT_EQ(dump["objects"].size(), 1u);
    EXPECT_TRUE(dump["objects"][0]["components"][0]["fields"]["c_Target"].is_null());
    EXPECT_TRUE(dump["objects"][0]["components"][0]["fields"]["c_Peer"].is_null());
}

// --- Floats --------------------------------------------------------------------------------

struct FloatCase : gb::testing::NamedCase {
    float value;
};

class DumpedFloat : public ::testing::TestWithParam<FloatCase> {};

// Takes each value through two trips: from a live component to text and back to a float, then from
// that same text through the level loader into a new component.
TEST_P(DumpedFloat, ReadsBackAsTheSameFloat) {
    const float value = GetParam().value;
    auto result = LoadLevelText(LevelText(R"({"name": "P", "components": [{"type": "DataProbe"}]})"), "level.json", ".");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    auto engine = StartEngine(std::move(result));
    DataProbe* probe = testing::ComponentAt<DataProbe>(engine->CurrentScene(), "P");
    // Set on the live component and not in the level text, so the first trip tests the dump
    // without the loader's own parsing.
    probe->c_Speed = value;
    // Holding the value and its negative tests both signs in each case; for NegativeZero the
    // second one is plus zero.
    probe->c_Offset = {value, -value, 0};
    const std::string text = DumpScene(engine->CurrentScene(), 0).dump();

    const Json fields = Json::parse(text)["objects"][0]["components"][0]["fields"];
    // The text is read as a double and then narrowed. The double nearest to 0.1 is not equal to
    // 0.1f, but narrowing it gives 0.1f again.
    const auto asFloat = [](const Json& j) { return static_cast<float>(j.get<double>()); };
    // Bits are compared because -0.0f == 0.0f holds, and a lost sign would pass unnoticed.
    EXPECT_EQ(std::bit_cast<uint32_t>(asFloat(fields["c_Speed"])), std::bit_cast<uint32_t>(value))
        << fields["c_Speed"].dump();
    EXPECT_EQ(std::bit_cast<uint32_t>(asFloat(fields["c_Offset"][1])), std::bit_cast<uint32_t>(-value));

    // The dumped text is valid level data for the same value.
    const std::string back = R"({"name": "P", "components": [{"type": "DataProbe", "c_Speed": )" +
                             fields["c_Speed"].dump() + ", \"c_Offset\": " + fields["c_Offset"].dump() + "}]}";
    auto reread = LoadLevelText(LevelText(back), "level.json", ".");
    ASSERT_TRUE(reread.level) << JoinErrors(reread);
    // Reads the component straight from the loaded level, with no engine started. The cast is
    // unchecked and relies on the text above, where the first component of the only object is a
    // DataProbe.
    const auto* again = static_cast<const DataProbe*>(reread.level->sceneData.objects[0].components[0].instance.get());
    EXPECT_EQ(std::bit_cast<uint32_t>(again->c_Speed), std::bit_cast<uint32_t>(value));
    EXPECT_EQ(std::bit_cast<uint32_t>(again->c_Offset.y), std::bit_cast<uint32_t>(-value));
}

// These values strain a decimal form: fractions with no exact binary value, the edge at 2 to the
// 24th beyond which floats skip whole numbers, denormals such as 5e-39, and the largest float,
// which must not come back as infinity.
INSTANTIATE_TEST_SUITE_P(Awkward, DumpedFloat,
                         ::testing::Values(FloatCase{"OneTenth", 0.1f}, FloatCase{"ThreeTenths", 0.3f},
                                           FloatCase{"OneThird", 1.0f / 3}, FloatCase{"TwoThirds", 2.0f / 3},
                                           FloatCase{"HundredThirds", 100.0f / 3}, FloatCase{"Pi", 3.14159274f},
                                           FloatCase{"SixDigitsAndAFraction", 123456.789f},
                                           FloatCase{"TwoToThe24", 16777216.0f},
                                           FloatCase{"JustBelowTwoToThe24", 16777215.0f},
                                           FloatCase{"NextAfterOne", std::nextafter(1.0f, 2.0f)},
                                           FloatCase{"TenToTheMinus7", 1e-7f}, FloatCase{"SmallestNormal", FLT_MIN},
                                           FloatCase{"SmallestDenormal", std::numeric_limits<float>::denorm_min()},
                                           FloatCase{"Largest", FLT_MAX}, FloatCase{"MostNegative", -FLT_MAX},
                                           FloatCase{"NegativeZero", -0.0f}, FloatCase{"Denormal", 5e-39f},
                                           FloatCase{"TenToThe38", 1e38f}),
                         gb::testing::CaseName);

// DumpedFloat would also accept needlessly long text; this pins the exact characters, calling the
// codec directly with no level or engine.
TEST(DumpedFloatText, IsTheShortestThatReadsBack) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"},       {0.5f, "0.5"},     {1.0f / 3, "0.33333334"}, {100.0f, "100.0"},
                 {-2.75f, "-2.75"},   {1e-7f, "1e-07"},  {16777216.0f, "16777216.0"}};
    // For a third, one digit fewer, 0.3333333, would read back as another float, so eight digits
    // are needed. Whole values keep a ".0", as in "100.0".
    for (const auto& c : cases) EXPECT_EQ(FieldCodec<float>::Dump(c.value).dump(), c.text) << c.value;
    // JSON has no number for infinity or NaN, so the codec gives null for both.
    EXPECT_TRUE(FieldCodec<float>::Dump(std::numeric_limits<float>::infinity()).is_null());
    EXPECT_TRUE(FieldCodec<float>::Dump(std::nanf("")).is_null());
}

}  // namespace
}  // namespace gb
