// The level checks that catch designer mistakes: components without the component they need
// beside them, templates that instantiate themselves, sizes past their bounds and numbers out
// of range are errors with their JSON path; data that runs but is almost surely a mistake is a
// warning that leaves the level loadable.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/data/level_data.hpp"
#include "tests/platform/data/level_test_util.hpp"

namespace gb {
namespace {

using testing::JoinErrors;
using testing::LevelText;

// Loads small levels from JSON text and compares the complete lists of errors and warnings with
// those expected. The table holds one entry for each situation, and helper functions and constants
// build the JSON fragments that several entries share. LevelText joins the objects, and optionally
// sections such as templates or items, into a level, and LoadLevelText checks it without an engine
// being started. Entries that expect nothing sit among the faulty ones and mark where a check must
// stay quiet. The fragments are joined as plain text, so their commas and brackets have to fit
// together.
struct CheckCase {
    const char* name;
    // The complete JSON text of a level, not a path to one.
    std::string level;
    std::vector<std::string> errors;    // exactly these, in order
    std::vector<std::string> warnings;  // exactly these, in order
};

// Lets GoogleTest print a failing case by its name. Its default output for a struct like this
// would be a dump of bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Puts each message on an indented line of its own for the failure output. An empty list gives an
// empty string, so the heading then stands alone.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += "  " + l + "\n";
    return all;
}

// The fixture holds no state. Each case loads its own level from text, so the order of the cases
// does not matter.
class LevelCheckTable : public ::testing::TestWithParam<CheckCase> {};

// The two lists are compared first, then whether a level came back at all. A level must be present
// exactly when no errors are expected, so a case with warnings still has to load, and a case with
// errors must not hand out a half-built level.
TEST_P(LevelCheckTable, ReportsExactlyTheseErrorsAndWarnings) {
    const CheckCase& c = GetParam();
    // The second argument is the name that opens each message, which is why the expected texts
    // start with "level.json".
    const LevelLoadResult result = LoadLevelText(c.level, "level.json", ".");
    // Whole vectors are compared, so an extra message, a missing one or a different order fails
    // just as a changed word does. Rewording a message in the loader means changing the expected
    // text here too.
    EXPECT_EQ(result.errors, c.errors) << "errors:\n" << Joined(result.errors);
    // Warnings are compared in the error cases as well, so a level that is refused must not also
    // bring an unexpected warning.
    EXPECT_EQ(result.warnings, c.warnings) << "warnings:\n" << Joined(result.warnings);
    // Warnings alone never refuse a level.
    EXPECT_EQ(static_cast<bool>(result.level), c.errors.empty()) << JoinErrors(result);
}

// Sections and objects shared by the grid cases.
constexpr const char* kTile = R"("templates": {"tile": {"components": [{"type": "ItemSlot"}]}},)";
// Builds one object with a CreateTiledGrid and, unless told otherwise, the inventory component
// that the grid needs beside it. The fields are pasted in after a comma, so they must hold at
// least one key and value and must not end with a comma. The grid comes first in the component
// list, which is why the expected paths name components[0].
std::string Grid(const std::string& fields, bool withInventory = true) {
    // The grid refers to template:tile, so a level that uses this object also has to be given
    // kTile as its sections.
    return R"({"name": "Grid", "components": [{"type": "CreateTiledGrid", "c_BaseTilePrefab": "template:tile", )" +
           fields + "}" + (withInventory ? R"(, {"type": "InventoryItemManagement"})" : "") + "]}";
}
// The bar sits third in the list, hence components[2] in the expected paths. It refers to
// object:player, which is not part of this text, so a case has to add an object with the id
// "player". The text ends without a comma, and the cases therefore begin their additions with one.
constexpr const char* kLevelObject =
    R"({"id": "level", "name": "Level", "components": [{"type": "CanvasManager"}, {"type": "LevelManager"},
        {"type": "LevelBarTracking", "playerToTrack": "object:player"}]})";
// Sections end with a comma because more of the level follows them in the finished text. The two
// items give the preset cases something to refer to.
constexpr const char* kItems = R"("items": {"wheel": {"Value": 5}, "block": {"Value": 9}},)";
// Wraps the given stacks in a preset named "twin", which is the name that appears in the expected
// path. The argument is the inside of a JSON array: stacks separated by commas, without the
// brackets.
std::string Preset(const std::string& stacks) {
    // The items go in front so that references such as item:wheel resolve within the same level.
    return std::string(kItems) + R"("presets": {"twin": {"Components": [)" + stacks +
           R"(], "StartingObjects": [], "ObjectPositions": []}},)";
}

// Indices in paths and stacks count from zero, so a 5 x 4 grid has columns 0 to 4 and rows 0 to 3:
// a core at column 5 is outside, while (4, 3) is the last corner inside. A grid of 1000 x 101
// keeps to the column bound but makes 101,000 tiles, more than the 100,000 allowed. Messages such
// as "at 1:73" give line and column in the JSON text, so changing the spacing of those levels, or
// what LevelText puts before the objects, moves the expected numbers.
const CheckCase kCases[] = {
    // --- Components that need another beside them ---------------------------------------------
    {"LevelManagerWithoutCanvasManager",
     LevelText(R"({"name": "Level", "components": [{"type": "LevelManager"}]})"),
     {"level.json: $.objects[0].components[0]: LevelManager needs a CanvasManager on the same object; "
      "add one to this object's components"},
     {}},
    {"CanvasManagerOnAnotherObjectDoesNotCount",
     LevelText(R"({"name": "Screens", "components": [{"type": "CanvasManager"}]},
                  {"name": "Level", "children": [{"name": "Inner", "components": [{"type": "LevelManager"}]}]})"),
     {"level.json: $.objects[1].children[0].components[0]: LevelManager needs a CanvasManager on the same object; "
      "add one to this object's components"},
     {}},
    {"ProgressBarWithoutLevelManager",
     LevelText(R"({"name": "Bar", "components": [{"type": "LevelBarTracking"}]})"),
     {"level.json: $.objects[0].components[0]: LevelBarTracking needs a LevelManager on the same object; "
      "add one to this object's components"},
     {}},
    // The grid hands its core sprite to the inventory beside it; the inventory runs on its own.
    {"GridWithoutInventoryButNotTheOtherWayRound",
     LevelText(Grid(R"("AmountOfTilesOnXAxis": 2, "AmountOfTilesOnYAxis": 2)", false) +
                   R"(, {"name": "Stacks", "components": [{"type": "InventoryItemManagement"}]})",
               kTile),
     {"level.json: $.objects[0].components[0]: CreateTiledGrid needs an InventoryItemManagement on the same object; "
      "add one to this object's components"},
     {}},
    {"PartSpriteTemplateWithoutFadeGroup",
     LevelText("", R"("templates": {"sprite": {"components": [{"type": "UiImage"}, {"type": "DragDrop"}]}},)"),
     {"level.json: $.templates.sprite.components[1]: DragDrop needs a FadeGroup on the same object; "
      "add one to this object's components"},
     {}},
    {"RequirementsMetInEitherOrder",
     LevelText(R"({"name": "Level", "components": [{"type": "LevelManager"}, {"type": "CanvasManager"}]})"), {}, {}},

    // --- Templates that instantiate themselves --------------------------------------------------
    {"SpawnerTemplateSpawnsItself",
     LevelText("", R"("templates": {"spark": {"components": [{"type": "TimedSpawner", "template": "template:spark",
                                                              "count": 3}]}},)"),
     {"level.json: $.templates.spark: the template \"spark\" can instantiate itself: template:spark -> "
      "template:spark; its instances would multiply without end"},
     {}},
    {"CycleThroughAChildOfAnotherTemplate",
     LevelText(R"({"components": [{"type": "TimedSpawner", "template": "template:a"}]})",
               R"("templates": {"a": {"components": [{"type": "TimedSpawner", "template": "template:b"}]},
                                "b": {"children": [{"components": [{"type": "TimedSpawner", "template": "template:a"}]}]}},)"),
     {"level.json: $.templates.a: the template \"a\" can instantiate itself: template:a -> template:b -> "
      "template:a; its instances would multiply without end"},
     {}},
    {"CycleThroughAnItemRecord",
     LevelText("", R"("items": {"gem": {"ObjectPrefab": "template:gem_section"}},
                     "templates": {"gem_section": {"components": [{"type": "TimedSpawner", "template": "template:gem_sprite"}]},
                                   "gem_sprite": {"components": [{"type": "SpriteData", "item": "item:gem"}]}},)"),
     {"level.json: $.templates.gem_section: the template \"gem_section\" can instantiate itself: "
      "template:gem_section -> template:gem_sprite -> item:gem -> template:gem_section; "
      "its instances would multiply without end"},
     {}},
    {"ChainWithoutACycleIsFine",
     LevelText(R"({"components": [{"type": "TimedSpawner", "template": "template:a"}]})",
               R"("templates": {"a": {"components": [{"type": "TimedSpawner", "template": "template:b"}]},
                                "b": {"components": [{"type": "TimedSpawner", "template": "template:c"}]},
                                "c": {}},)"),
     {}, {}},

    // --- Sizes that make objects ----------------------------------------------------------------
    {"GridColumnsBeyondTheBound",
     LevelText(Grid(R"("AmountOfTilesOnXAxis": 2147483647, "AmountOfTilesOnYAxis": 2)"), kTile),
     {"level.json: $.objects[0].components[0].AmountOfTilesOnXAxis: 2147483647 columns are more than the 1000 "
      "allowed"},
     {}},
    {"GridOfMoreTilesThanASceneHolds",
     LevelText(Grid(R"("AmountOfTilesOnXAxis": 1000, "AmountOfTilesOnYAxis": 101)"), kTile),
     {"level.json: $.objects[0].components[0]: a grid of 1000 x 101 tiles is more than the 100000 objects a "
      "scene holds"},
     {}},
    {"SpawnerCountBeyondTheBound",
     LevelText(R"({"components": [{"type": "TimedSpawner", "count": 100001}]})"),
     {"level.json: $.objects[0].components[0].count: 100001 spawns are more than the 100000 allowed"},
     {}},

    // --- Numbers no double holds ----------------------------------------------------------------
    {"PositionBeyondEveryDouble",
     LevelText(R"({"name": "Far", "position": [1e999, 0, 0]})"),
     {"level.json: $.objects[0].position[0]: at 1:73: the number 1e999 is out of range (numbers in level data "
      "lie within about ±1.8e308)"},
     {}},
    {"NegativeNumberOnALaterLine",
     "{\"format\": 1, \"scene\": \"test\", \"objects\": [{\"name\": \"A\"},\n {\"components\": [\n"
     "  {\"type\": \"TimedSpawner\", \"spread\": [0, -2e400, 0]}]}]}",
     {"level.json: $.objects[1].components[0].spread[1]: at 3:42: the number -2e400 is out of range (numbers in "
      "level data lie within about ±1.8e308)"},
     {}},

    // --- Warnings -------------------------------------------------------------------------------
    {"PresetListsOnePartInTwoStacks",
     LevelText("", Preset(R"({"DisplayItem": "item:wheel", "ItemQuanity": 1}, {"DisplayItem": "item:block"},
                             {"DisplayItem": "item:wheel", "ItemQuanity": 2})")),
     {},
     {"level.json: $.presets.twin.Components[2]: warning: the item \"wheel\" is in stack 0 too: every take lowers "
      "both quantities and the spend counts the part twice"}},
    {"PresetOfDistinctParts",
     LevelText("", Preset(R"({"DisplayItem": "item:wheel"}, {"DisplayItem": "item:block"}, {"DisplayItem": null},
                             {"DisplayItem": null})")),
     {}, {}},
    {"CoreColumnOutsideTheGrid",
     LevelText(Grid(R"("AmountOfTilesOnXAxis": 5, "AmountOfTilesOnYAxis": 4, "PlayerPositionX": 5)"), kTile),
     {},
     {"level.json: $.objects[0].components[0].PlayerPositionX: warning: the core tile (5, 0) lies outside the "
      "5 x 4 grid: no tile holds the core part, and the fight button then needs two placed parts"}},
    {"CoreRowBelowTheGrid",
     LevelText(Grid(R"("AmountOfTilesOnXAxis": 5, "AmountOfTilesOnYAxis": 4, "PlayerPositionX": 4,
                       "PlayerPositionY": -1)"),
               kTile),
     {},
     {"level.json: $.objects[0].components[0].PlayerPositionY: warning: the core tile (4, -1) lies outside the "
      "5 x 4 grid: no tile holds the core part, and the fight button then needs two placed parts"}},
    {"CoreInTheGridCorner",
     LevelText(Grid(R"("AmountOfTilesOnXAxis": 5, "AmountOfTilesOnYAxis": 4, "PlayerPositionX": 4,
                       "PlayerPositionY": 3)"),
               kTile),
     {}, {}},
    {"EndPointAtTheTrackedStart",
     LevelText(std::string(kLevelObject) + R"(, {"id": "player", "name": "Player", "position": [0, 0, 4]},
                  {"name": "End", "position": [3, 1, 4], "components": [{"type": "EndPointRequest"}]})"),
     {},
     {"level.json: $.objects[0].components[2].playerToTrack: warning: the end point \"End\" stands at z 4.0, "
      "where the tracked object \"Player\" starts: the bar has no distance to fill"}},
    {"EndPointAtTheStartInWorldNotLocally",
     // The end's parent stands at z 10 and turns it half round: its local z -6 lies at world z 16,
     // where the tracked child of another parent starts.
     LevelText(std::string(kLevelObject) +
               R"(, {"position": [0, 0, 12], "children": [{"id": "player", "name": "Player", "position": [0, 0, 4]}]},
                  {"position": [0, 0, 10], "rotation": [0, 180, 0],
                   "children": [{"name": "End", "position": [0, 0, -6], "components": [{"type": "EndPointRequest"}]}]})"),
     {},
     {"level.json: $.objects[0].components[2].playerToTrack: warning: the end point \"End\" stands at z 16.0, "
      "where the tracked object \"Player\" starts: the bar has no distance to fill"}},
    {"EndPointAtTheTrackedStartAlongTheBarsX",
     // On the x axis the end at z 9 still stands where the tracked object starts.
     LevelText(R"({"id": "level", "name": "Level", "components": [{"type": "CanvasManager"}, {"type": "LevelManager"},
                   {"type": "LevelBarTracking", "playerToTrack": "object:player", "c_Axis": "x"}]},
                  {"id": "player", "name": "Player", "position": [2, 0, 4]},
                  {"name": "End", "position": [2, 1, 9], "components": [{"type": "EndPointRequest"}]})"),
     {},
     {"level.json: $.objects[0].components[2].playerToTrack: warning: the end point \"End\" stands at x 2.0, "
      "where the tracked object \"Player\" starts: the bar has no distance to fill"}},
    {"EndPointAheadOfTheStart",
     LevelText(std::string(kLevelObject) + R"(, {"id": "player", "name": "Player", "position": [0, 0, 4]},
                  {"name": "End", "position": [0, 0, 4.5], "components": [{"type": "EndPointRequest"}]})"),
     {}, {}},
};

// The lambda turns each case's name into the last part of the test name. GoogleTest accepts only
// letters, digits and underscores there and refuses duplicates, so a new entry needs a name of its
// own in that form.
INSTANTIATE_TEST_SUITE_P(Cases, LevelCheckTable, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gb
