// A scene holds at most Scene::kMaxLiveObjects live objects: making more stops the run with a
// message that names what was being made and the frame, instead of growing until memory ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/level_data.hpp"
#include "platform/scene/scene.hpp"
#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

using testing::JoinErrors;
using testing::LevelText;

// A template of 1,000 objects: a root and its children.
std::string Heap() {
    std::string children;
    for (int i = 0; i < 999; ++i) children += i ? ",{}" : "{}";
    return R"("templates": {"heap": {"name": "Heap", "children": [)" + children + "]}},";
}

TEST(SceneLimit, InstantiatingPastTheLimitThrowsNamingTheTemplateAndFrame) {
    auto result = LoadLevelText(LevelText(R"({"name": "Anchor"})", Heap()), "level.json", ".");
    ASSERT_TRUE(result.level) << JoinErrors(result);
    const ObjectTemplate& heap = *result.level->FindTemplate("heap");
    auto engine = testing::StartEngine(std::move(result));
    Scene& scene = engine->CurrentScene();
    // 99 heaps and the anchor leave room for 999 objects, not for a hundredth heap.
    for (int i = 0; i < 99; ++i) scene.Instantiate(heap);
    EXPECT_EQ(scene.ObjectCount(), 99'001u);
    try {
        scene.Instantiate(heap);
        FAIL() << "the hundredth heap was made";
    } catch (const SceneLimitExceeded& e) {
        EXPECT_EQ(std::string(e.what()),
                  "frame 0: instantiating the template \"heap\" would take the scene \"test\" past 100000 live objects "
                  "(it holds 99001); the run stops here");
    }
    EXPECT_EQ(scene.ObjectCount(), 99'001u) << "nothing of the refused heap is made";
    // What fits still fits.
    for (int i = 0; i < 999; ++i) scene.CreateObject("Filler");
    EXPECT_THROW(scene.CreateObject("OneTooMany"), SceneLimitExceeded);
    EXPECT_EQ(scene.ObjectCount(), Scene::kMaxLiveObjects);
}

TEST(SceneLimit, ATreeLargerThanAScenesLimitIsRefusedAtLoad) {
    std::string objects;
    for (size_t i = 0; i <= Scene::kMaxLiveObjects; ++i) objects += i ? ",{}" : "{}";
    const auto result = LoadLevelText(LevelText(objects), "level.json", ".");
    EXPECT_FALSE(result.level);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors[0], "level.json: $.objects[100000]: more than 100000 objects in one tree, more than a scene holds");
}

// The run ends with exit status 1 and the message, as a player or a script sees it.
TEST(SceneLimit, SimStopsWithExitOneAndTheMessage) {
    testing::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // A grid of the most tiles a level may ask for, beside the level's own two objects.
    testing::WriteBytes(dir / "full.json", LevelText(R"(
        {"name": "Other"},
        {"name": "Grid", "components": [
            {"type": "CreateTiledGrid", "c_BaseTilePrefab": "template:tile", "c_BaseTileWidth": 1, "c_BaseTileHeight": 1,
             "AmountOfTilesOnXAxis": 1000, "AmountOfTilesOnYAxis": 100, "PlayerPositionX": 0, "PlayerPositionY": 0},
            {"type": "InventoryItemManagement"}]})",
                                                     R"("templates": {"tile": {"name": "Tile"}},)"));
    const auto run = testing::RunGridbrawl({"sim", "--level", (dir / "full.json").string(), "--frames", "3",
                                            "--data-dir", (dir / "data").string(), "--quiet"},
                                           (dir / "err.txt").string());
    EXPECT_EQ(run.status, 1);
    const std::string said = run.out + testing::ReadBytes(dir / "err.txt");
    EXPECT_NE(said.find("frame 0: instantiating the template \"tile\" would take the scene \"test\" past 100000 live "
                        "objects (it holds 100000); the run stops here"),
              std::string::npos)
        << said;
}

// The limit reached from inside a routine (a spawner's cycle) ends the run the same way: the
// routine hands the failure to the scene, and sim exits 1 with the message instead of aborting.
TEST(SceneLimit, ASpawnerReachingTheLimitStopsSimWithExitOne) {
    testing::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string children;
    for (int i = 0; i < 999; ++i) children += std::string(i ? "," : "") + R"({"name": "Piece"})";
    testing::WriteBytes(dir / "spawn.json",
                        LevelText(R"({"name": "Spawner", "components": [
                                       {"type": "TimedSpawner", "template": "template:blob", "interval": 0.01}]})",
                                  R"("templates": {"blob": {"name": "Blob", "children": [)" + children + "]}},"));
    const auto run = testing::RunGridbrawl({"sim", "--level", (dir / "spawn.json").string(), "--frames", "200",
                                            "--data-dir", (dir / "data").string(), "--quiet"},
                                           (dir / "err.txt").string());
    EXPECT_EQ(run.status, 1);
    const std::string said = run.out + testing::ReadBytes(dir / "err.txt");
    EXPECT_NE(said.find("instantiating the template \"blob\" would take the scene \"test\" past 100000 live objects"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the run stops here\n"), std::string::npos) << "the routine's log line ends there: " << said;
    EXPECT_EQ(said.find("the run stops here; the run stops"), std::string::npos) << said;
}

}  // namespace
}  // namespace gb
