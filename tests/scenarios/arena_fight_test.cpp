// The shipped level's fight, as a player starts it: a start tap, three parts dragged onto the
// grid beside the core, the fight button pressed, and after the camera has arrived one long drag
// to the right. Everything goes through `gridbrawl sim` and a scripted finger; what happened is
// read back from dumps taken before and after the drive.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/named_case.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/sim_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/content/levels/arena.json";
const std::vector<std::string> kStarterPreset = {"--store", "LevelOverride=1", "--store", "InventoryPresetIndex=0",
                                                 "--store", "OverrideBudgetMultiplier=0.8"};

// World points on the screen as the dumped build camera (orthographic, unrotated) draws them.
struct BuildView {
    nlohmann::json projection;  // 16 numbers, column-major
    float cameraX = 0, cameraY = 0;
    float Pixel(float world, float camera, int axis, float screen) const {
        const float ndc = projection[axis * 5].get<float>() * (world - camera) + projection[12 + axis].get<float>();
        return (ndc + 1) / 2 * screen;
    }
    std::string At(const nlohmann::json& object) const {
        std::ostringstream s;
        s << Pixel(object["position"][0], cameraX, 0, 1080) << ' ' << Pixel(object["position"][1], cameraY, 1, 1920);
        return s.str();
    }
};

const nlohmann::json& ByUid(const SimRun& run, const std::string& ref) {
    for (const auto& o : run.dump["objects"])
        if ("object:" + std::to_string(o["uid"].get<long>()) == ref) return o;
    static const nlohmann::json none;
    ADD_FAILURE() << "no " << ref;
    return none;
}

// The grid tile on (column, row) of the dumped grid.
const nlohmann::json& Tile(const SimRun& run, int column, int row) {
    const auto& grid = run.Fields(std::string("BuildCanvas/Grid"), "CreateTiledGrid");
    const float x = grid["m_StartXPosition"].get<float>() + grid["c_BaseTileWidth"].get<float>() * column;
    const float y = grid["m_StartYPosition"].get<float>() + grid["c_BaseTileHeight"].get<float>() * row;
    for (const auto& o : run.dump["objects"])
        if (o["name"] == "GridTile" && std::abs(o["position"][0].get<float>() - x) < 1e-4f &&
            std::abs(o["position"][1].get<float>() - y) < 1e-4f)
            return o;
    static const nlohmann::json none;
    ADD_FAILURE() << "no tile on " << column << ", " << row;
    return none;
}

constexpr int kFightPress = 100;
constexpr int kDriveStart = kFightPress + 90;  // the camera's move takes 1.2 s
constexpr int kDriveSteps = 8;
constexpr int kBeforeDrive = kDriveStart - 1;
constexpr int kAfterDrive = kDriveStart + kDriveSteps + 60;

// Start tap, three drags from the starter stacks (wheel, block, crossbow) onto the cells left of,
// right of and above the core, the fight button, then a drag to the right across the lower screen.
std::string FightScript(const SimRun& layout) {
    const auto& camera = layout.Object("Main Camera");
    BuildView view{SimRun::Fields(camera, "Camera")["projectionMatrix"], camera["position"][0], camera["position"][1]};
    const auto& stacks = layout.Fields(std::string("BuildCanvas/Grid"), "InventoryItemManagement")["m_DifferentTiles"];
    const std::vector<std::pair<int, std::pair<int, int>>> moves = {{0, {1, 1}}, {1, {3, 1}}, {2, {2, 2}}};
    std::ostringstream s;
    s << "5 down 540 1560\n6 up 540 1560\n";
    int frame = 30;
    for (const auto& [stack, cell] : moves) {
        const std::string from = view.At(ByUid(layout, stacks[stack]));
        const std::string to = view.At(Tile(layout, cell.first, cell.second));
        std::istringstream f(from);
        float fx = 0, fy = 0;
        f >> fx >> fy;
        s << frame << " down " << from << '\n'
          << frame + 1 << " move " << fx << ' ' << fy + 20 << '\n'
          << frame + 2 << " move " << to << '\n'
          << frame + 3 << " up " << to << '\n';
        frame += 12;
    }
    const auto& button = layout.Object("Hud/FightButton")["localPosition"];
    const float bx = 540 + button[0].get<float>(), by = 960 + button[1].get<float>();
    s << kFightPress << " down " << bx << ' ' << by << '\n' << kFightPress + 1 << " up " << bx << ' ' << by << '\n';
    s << kDriveStart << " down 160 560\n";
    for (int i = 1; i <= kDriveSteps; ++i) s << kDriveStart + i << " move " << 160 + 95 * i << " 560\n";
    s << kDriveStart + kDriveSteps + 1 << " up 920 560\n";
    return s.str();
}

// The shipped level with the first opponent standing still, and with `playerForce` the player's
// pushes set to it (0 keeps the level's). Sprite paths are made absolute so the copy loads from
// the test's own directory.
std::string LevelWithAPassiveOpponent(const TempDir& dir, float playerForce) {
    std::ifstream in(kLevel);
    nlohmann::json level = nlohmann::json::parse(in);
    for (auto& [name, file] : level["sprites"].items())
        file = std::string(GB_SOURCE_DIR) + "/content/levels/" + file.get<std::string>();
    for (auto& [name, object] : level["templates"].items()) {
        if (!object.contains("components")) continue;
        for (auto& c : object["components"]) {
            if (c["type"] == "BasicAi") c["ChanceOfRandomMovement"] = c["ChanceOfMirroringPlayer"] = 0;
            if (c["type"] == "ControlledMovement" && playerForce > 0) c["c_ForwardForce"] = playerForce;
        }
    }
    for (auto& object : level["objects"])
        if (object.contains("components"))
            for (auto& c : object["components"])
                if (c["type"] == "EnemyManager") {
                    c["SpawnSpecificEnemy"] = true;
                    c["SpecificEnemyIndex"] = 0;
                }
    const auto file = dir / "arena_passive.json";
    WriteBytes(file, level.dump(1));
    return file.string();
}

float X(const nlohmann::json& object) { return object["position"][0]; }

// The opponent is held still, so that how far the vehicle goes is the drive's own doing and not
// that of whichever shove the opponent happens to draw.
TEST(ArenaFight, TheFightButtonBuildsTheVehicleAndADragToTheRightDrivesItWithTheCamera) {
    TempDir dir;
    const std::string level = LevelWithAPassiveOpponent(dir, 0);
    std::vector<std::string> args = {"--level", level, "--frames", "2"};
    args.insert(args.end(), kStarterPreset.begin(), kStarterPreset.end());
    const SimRun layout = RunSim(dir, args, 1, "layout");
    ASSERT_EQ(layout.result.status, 0) << layout.err;
    WriteBytes(dir / "fight.input", FightScript(layout));

    auto runTo = [&](int dumpFrame, const std::string& tag) {
        std::vector<std::string> a = {"--level", level, "--input", (dir / "fight.input").string(), "--frames",
                                      std::to_string(dumpFrame + 1)};
        a.insert(a.end(), kStarterPreset.begin(), kStarterPreset.end());
        return RunSim(dir, a, dumpFrame, tag);
    };
    const SimRun before = runTo(kBeforeDrive, "before");
    const SimRun after = runTo(kAfterDrive, "after");
    ASSERT_EQ(before.result.status, 0) << before.err;
    ASSERT_EQ(after.result.status, 0) << after.err;
    EXPECT_TRUE(after.LinesWith(" ERROR ").empty()) << after.result.out;
    EXPECT_TRUE(after.LinesWith(" WARN ").empty()) << after.result.out;
    EXPECT_EQ(after.FrameOf("INFO Build Player"), kFightPress + 1) << "on the release of the press on the button";

    // One vehicle of four sections (the core and the three parts), one body: the holder's.
    const auto& referee = before.Fields(std::string("Referee"), "GameManager");
    EXPECT_EQ(referee["m_HasBuiltPlayer"], true);
    const auto& vehicle = before.Object("PlayerVehicle");
    EXPECT_EQ(referee["m_BuiltPlayer"], "object:" + std::to_string(vehicle["uid"].get<long>()));
    EXPECT_EQ(vehicle["tag"], "Player");
    std::map<std::string, int> sections;
    for (const auto& o : before.dump["objects"]) {
        if (!o.contains("parent") || o["parent"] != vehicle["uid"]) continue;  // roots carry no parent
        ++sections[o["name"]];
        for (const auto& c : o["components"]) EXPECT_NE(c["type"], "PhysicsBody") << o["path"];
    }
    EXPECT_EQ(sections, (std::map<std::string, int>{
                            {"CoreSection", 1}, {"WheelSection", 1}, {"SmallBlockSection", 1}, {"CrossbowSection", 1}}));
    EXPECT_EQ(before.Object("BuildCanvas")["active"], false);
    // The camera has arrived and handed over: following, driving on.
    const auto& cameraBefore = before.Object("Main Camera");
    const auto& pose = before.Object("FightCameraPose");
    // On the fight pose (the follow camera may have eased a little along x since).
    EXPECT_NEAR(X(cameraBefore), X(pose), 0.05f);
    EXPECT_EQ(cameraBefore["position"][1], pose["position"][1]);
    EXPECT_EQ(cameraBefore["position"][2], pose["position"][2]);
    EXPECT_EQ(cameraBefore["rotation"], pose["rotation"]);
    EXPECT_EQ(SimRun::Fields(cameraBefore, "CameraFollow")["m_ApplyingCameraMovement"], true);
    for (const auto& c : vehicle["components"])
        if (c["type"] == "ControlledMovement") {
            EXPECT_EQ(c["enabled"], true) << "driving is on";
        }

    // The drive: the vehicle went right, and the camera after it, along x only.
    const auto& vehicleAfter = after.Object("PlayerVehicle");
    const auto& cameraAfter = after.Object("Main Camera");
    EXPECT_GT(X(vehicleAfter), X(vehicle) + 0.5f);
    EXPECT_GT(X(cameraAfter), X(cameraBefore) + 0.2f)
        << "vehicle x " << X(vehicle) << " -> " << X(vehicleAfter) << ", camera x " << X(cameraBefore) << " -> "
        << X(cameraAfter);
    EXPECT_EQ(cameraAfter["position"][1], cameraBefore["position"][1]);
    EXPECT_EQ(cameraAfter["position"][2], cameraBefore["position"][2]);
    EXPECT_EQ(cameraAfter["rotation"], cameraBefore["rotation"]);
}

std::string StoredInt(const TempDir& dir, const std::string& tag, const std::string& key) {
    const CommandResult r = RunGridbrawl({"store", "--data-dir", (dir / ("data-" + tag)).string(), "get", key});
    return r.out.substr(0, r.out.find('\n'));
}

struct FightEndCase : NamedCase {
    const char* seed;
    bool passiveOpponent;  // else the shipped level as it stands
};

class AutoplayFight : public ::testing::TestWithParam<FightEndCase> {};

// The autoplay bot plays the same road: it presses FIGHT, waits for the camera, then drives in
// short drags of dead-zone steps until the outcome. The fight ends with a core's death, to the
// weapons or in the lava at an end of the arena; with a passive opponent the player's ram carries
// it into the lava. The first core to die decides the level, and the level pays and advances as
// that outcome requires.
TEST_P(AutoplayFight, EndsWithACoresDeathAndItsOutcome) {
    const FightEndCase& c = GetParam();
    TempDir dir;
    const std::string level = c.passiveOpponent ? LevelWithAPassiveOpponent(dir, 400) : kLevel;
    const SimRun run = RunSim(dir, {"--level", level, "--autoplay", "--seed", c.seed, "--attempts", "1", "--store",
                                    "Coins=10", "--store", "CurrentLevel=3"});
    ASSERT_EQ(run.result.status, 0) << run.err;
    EXPECT_TRUE(run.LinesWith(" ERROR ").empty()) << run.result.out;
    const long pressed = run.FrameOf("INFO Build Player");
    ASSERT_GT(pressed, 0) << run.result.out;
    const auto drives = run.LinesWith("INFO autoplay: push right ");
    ASSERT_FALSE(drives.empty()) << run.result.out;
    // Not before the camera's 1.2 s move has handed driving over.
    const long drove = std::stol(drives[0]);
    EXPECT_GE(drove, pressed + 72);
    EXPECT_TRUE(run.LinesWith("no opponent to fight").empty()) << "the opponent registered itself";

    const long died = run.FrameOf("INFO A player died");
    ASSERT_GT(died, drove) << run.result.out;
    const long won = run.FrameOf("INFO PLAYER WON"), lost = run.FrameOf("INFO PLAYER LOST");
    const bool playerWon = won >= 0 && (lost < 0 || won <= lost);
    EXPECT_EQ(playerWon ? won : lost, died) << "the first core's death decides";
    if (c.passiveOpponent) {
        EXPECT_TRUE(playerWon) << run.result.out;
    }

    if (playerWon) {
        EXPECT_EQ(run.LinesWith("INFO autoplay: attempt 1 over: level completed").size(), 1u) << run.result.out;
        EXPECT_EQ(run.LinesWith(R"(EVENT {"event":"game_finished","completed":true,"score":0,"level":"4"})").size(), 1u);
        EXPECT_EQ(StoredInt(dir, "run", "CurrentLevel"), "4");
        // Level 3 pays 22.5 to 38.5, rounded half to even: 22 to 38.
        const int coins = std::stoi(StoredInt(dir, "run", "Coins"));
        EXPECT_GE(coins, 10 + 22);
        EXPECT_LE(coins, 10 + 38);
    } else {
        EXPECT_EQ(run.LinesWith("INFO autoplay: attempt 1 over: level failed").size(), 1u) << run.result.out;
        EXPECT_EQ(run.LinesWith(R"(EVENT {"event":"game_finished","completed":false,"score":0,"level":"3"})").size(), 1u);
        EXPECT_EQ(StoredInt(dir, "run", "CurrentLevel"), "3");
        EXPECT_EQ(StoredInt(dir, "run", "Coins"), "12") << "a lost level pays 2";
    }
}

INSTANTIATE_TEST_SUITE_P(Fights, AutoplayFight,
                         ::testing::Values(FightEndCase{{"ShippedLevelSeed4"}, "4", false},
                                           FightEndCase{{"ShippedLevelSeed9"}, "9", false},
                                           FightEndCase{{"PassiveOpponentRammedIntoTheLava"}, "4", true}),
                         CaseName);

}  // namespace
}  // namespace gb::testing
