// EnemyManager: an empty list is an error, a valid specific index is spawned, any other index
// falls back to a random choice; the opponent stands at its template's position or at its
// record's location, always with the template's rotation, and its picture goes on the build screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driving/enemy_manager.hpp"
#include "platform/ui/ui_image.hpp"
#include "tests/combat/combat_test_support.hpp"
#include "tests/support/log_lines.hpp"
#include "tests/support/named_case.hpp"

namespace gb::combattest {
namespace {

// Two opponents: "red" stands at its template's (4, 1, 0) turned 90 degrees about y; "blue" at
// its record's location (9, 2, 0).
const char* kEnemyLevel = R"({
  "format": 1, "scene": "enemies",
  "templates": {
    "red": { "name": "Red", "position": [4, 1, 0], "rotation": [0, 90, 0] },
    "blue": { "name": "Blue", "position": [-3, 0, 0] }
  },
  "enemies": {
    "red": { "StartScreenDisplayIcon": "sprite:red_icon", "EnemyObjectPrefab": "template:red",
             "InstanceLocation": [20, 0, 0] },
    "blue": { "StartScreenDisplayIcon": "sprite:blue_icon", "EnemyObjectPrefab": "template:blue",
              "InstanceLocation": [9, 2, 0], "InheritLocationFromPrefab": false }
  },
  "objects": [
    { "name": "Ui", "components": [ { "type": "Canvas" } ],
      "children": [ { "id": "picture", "name": "Picture", "components": [ { "type": "UiImage" } ] } ] },
    { "name": "Enemies", "components": [ { "type": "EnemyManager", "BuildScreenDisplayEnemyImage": "component:picture/UiImage",
                                           "DifferentEnemys": ["enemy:red", "enemy:blue"] } ] }
  ] })";

// The level with its two pictures, then the test's own changes.
void BootEnemies(LevelTest& test, const std::function<void(Json&)>& patch = {}, uint64_t seed = 1) {
    test.Boot(kEnemyLevel, [&](Json& level) {
        const std::string sprites = std::string(GB_SOURCE_DIR) + "/content/sprites/";
        // Set before the patch runs, so a patch can still change either picture. The two ids are
        // the ones that the sprite: references in the enemy records name.
        level["sprites"] = {{"red_icon", sprites + "core.png"}, {"blue_icon", sprites + "wheel.png"}};
        if (patch) patch(level);
    }, seed);
}

// One setting of the manager's two choice fields and the opponent it must lead to. The list in
// kEnemyLevel holds two entries, so 0 and 1 are the valid indices.
struct ChoiceCase : testing::NamedCase {
    bool specific;
    // Written to the manager even when specific is false, so that a case can show a valid index
    // being ignored.
    int index;
    const char* spawned;  // nullptr: either one, chosen at random
};

class OpponentChoice : public LevelTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Boots the level once for each of twelve seeds and tallies who appears. A specific choice must
// give the same opponent under every seed, a random one must give each at least once. The seeds
// are fixed, so the test does not vary from run to run; with a fair draw, twelve equal results
// would come up about once in 2048.
TEST_P(OpponentChoice, SpecificWhenValidElseRandom) {
    const ChoiceCase& c = GetParam();
    int red = 0, blue = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        BootEnemies(*this, [&](Json& level) {
            // Addressed by position: object 1 is "Enemies" and component 0 its EnemyManager.
            // Reordering kEnemyLevel means changing these indices here and in the tests below.
            Json& manager = level["objects"][1]["components"][0];
            manager["SpawnSpecificEnemy"] = c.specific;
            manager["SpecificEnemyIndex"] = c.index;
        }, seed);
        // The sum rules out both none and two at once. Being an ASSERT, it also lets the picture
        // check below take "not Red" to mean Blue.
        ASSERT_EQ(CountNamed("Red") + CountNamed("Blue"), 1) << "one opponent";
        EXPECT_EQ(Errors(), 0);
        red += CountNamed("Red");
        blue += CountNamed("Blue");
        const SpriteRef shown = Get<UiImage>("Ui/Picture").sprite;
        // Stops the test before the name is read through an empty reference.
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->name, CountNamed("Red") ? "red_icon" : "blue_icon") << "the chosen one's picture";
    }
    if (!c.spawned) {
        EXPECT_GT(red, 0) << "random: both come up over a dozen seeds";
        EXPECT_GT(blue, 0);
    } else {
        // The 12 is the number of seeds in the loop above and has to change with it.
        EXPECT_EQ(std::string(c.spawned) == "Red" ? red : blue, 12);
    }
}

// With two entries, 2 is the first index past the end and -1 the first below the start.
// NotSpecificIsRandom uses index 1, which is valid, so a manager that ignored the
// SpawnSpecificEnemy flag would spawn Blue twelve times and fail on the red tally.
INSTANTIATE_TEST_SUITE_P(Choices, OpponentChoice,
                         ::testing::Values(ChoiceCase{{"SpecificFirst"}, true, 0, "Red"},
                                           ChoiceCase{{"SpecificLast"}, true, 1, "Blue"},
                                           ChoiceCase{{"OnePastTheEndFallsBackToRandom"}, true, 2, nullptr},
                                           ChoiceCase{{"NegativeFallsBackToRandom"}, true, -1, nullptr},
                                           ChoiceCase{{"NotSpecificIsRandom"}, false, 1, nullptr}),
                         testing::CaseName);

// The count of 1 means that the empty list is reported once and that no second error follows from
// trying to pick or show an opponent that does not exist.
TEST_F(LevelTest, AnEmptyOpponentListIsAnErrorAndSpawnsNothing) {
    BootEnemies(*this, [](Json& level) { level["objects"][1]["components"][0]["DifferentEnemys"] = Json::array(); });
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(testing::LastErrorMentions(engine->GetLog(), "There are no enemys to fight!"));
    EXPECT_EQ(CountNamed("Red") + CountNamed("Blue"), 0);
}

// Red's record carries a location, (20, 0, 0), but leaves InheritLocationFromPrefab out; Red must
// still stand at (4, 1, 0), so an absent flag means the template's position wins. Blue's record
// sets the flag to false and its own location wins.
TEST_F(LevelTest, TheOpponentSpawnsWhereItsRecordSays) {
    for (int index : {0, 1}) {
        BootEnemies(*this, [&](Json& level) {
            Json& manager = level["objects"][1]["components"][0];
            manager["SpawnSpecificEnemy"] = true;
            manager["SpecificEnemyIndex"] = index;
        });
        if (index == 0) {
            const SceneObject& red = Obj("Red");
            EXPECT_NEAR(glm::distance(red.Position(), Vec3{4, 1, 0}), 0, 1e-5f) << "the template's own position";
            EXPECT_NEAR(red.EulerAngles().y, 90, 1e-3f);
        } else {
            const SceneObject& blue = Obj("Blue");
            // Blue's template stands at (-3, 0, 0), so a mix-up of the two sources would miss by
            // more than 12 units.
            EXPECT_NEAR(glm::distance(blue.Position(), Vec3{9, 2, 0}), 0, 1e-5f) << "InstanceLocation";
            // Blue's template gives no rotation, hence the zero angles.
            EXPECT_NEAR(glm::length(blue.EulerAngles()), 0, 1e-3f) << "still the template's rotation";
        }
        // The opponent is a root object of the scene, not a child of the "Enemies" object that
        // spawned it. Just one of the two exists here, so the lookup falls through to the other
        // name.
        EXPECT_EQ(S().Find("Red") ? S().Find("Red")->Parent() : S().Find("Blue")->Parent(), nullptr);
    }
}

}  // namespace
}  // namespace gb::combattest
