// The shipped level's build phase played through `gridbrawl sim` with a scripted finger: the
// start tap, three parts dragged from their stacks onto tiles beside the core or beside each
// other, then the dump read back. The preset and the budget multiplier are fixed through the
// store; the expected budget and spend are worked out from the level file's own catalogue, so a
// price changed by a designer changes the expectation with it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/content/levels/arena.json";

// A part dragged from stack `stack` (0 = leftmost) onto the grid cell (column, row).
struct Placement {
    int stack, column, row;
};

struct BuildCase {
    const char* name;
    int preset;             // index into the level's DifferentPresets
    const char* multiplier; // the budget multiplier stored for the attempt
    std::vector<Placement> placements;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

nlohmann::json ReadLevel() {
    std::ifstream in(kLevel);
    return nlohmann::json::parse(in);
}

// The first component of `type` in the level's object tree.
const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type) {
    for (const auto& o : objects) {
        if (o.contains("components"))
            for (const auto& c : o["components"])
                if (c["type"] == type) return &c;
        if (!o.contains("children")) continue;
        if (const auto* found = FindComponent(o["children"], type)) return found;
    }
    return nullptr;
}

std::string Id(const std::string& reference) { return reference.substr(reference.find(':') + 1); }

// The layout as the level lays it out, read from a dump of its first frames: where the stacks
// and the grid cells are, and how the build camera maps them to pixels.
struct Layout {
    float cameraX = 0, cameraY = 0, pixelsPerUnit = 0;
    float columnX0 = 0, rowY0 = 0, tileWidth = 0, tileHeight = 0;
    std::vector<float> stackX;
    float stackY = 0;

    float PixelX(float x) const { return 540 + (x - cameraX) * pixelsPerUnit; }
    float PixelY(float y) const { return 960 + (y - cameraY) * pixelsPerUnit; }
    float CellX(int column) const { return columnX0 + tileWidth * column; }
    float CellY(int row) const { return rowY0 + tileHeight * row; }
};

const nlohmann::json& FieldsAt(const SimRun& run, const std::string& path, const std::string& type) {
    return run.Fields(path, type);
}

Layout ReadLayout(const SimRun& run) {
    Layout layout;
    const auto& camera = run.Object("Main Camera");
    layout.cameraX = camera["position"][0];
    layout.cameraY = camera["position"][1];
    layout.pixelsPerUnit = 960.0f / SimRun::Fields(camera, "Camera")["orthographicSize"].get<float>();
    const auto& grid = FieldsAt(run, "BuildCanvas/Grid", "CreateTiledGrid");
    layout.columnX0 = grid["m_StartXPosition"];
    layout.rowY0 = grid["m_StartYPosition"];
    layout.tileWidth = grid["c_BaseTileWidth"];
    layout.tileHeight = grid["c_BaseTileHeight"];
    for (const auto& o : run.dump["objects"])
        if (o["path"] == "BuildCanvas/Grid/StartingItemsDisplay/StackTile") {
            layout.stackX.push_back(o["position"][0]);
            layout.stackY = o["position"][1];
        }
    return layout;
}

// The start tap above the grid, then one drag per placement: press on the stack's waiting part,
// lift it past the drag threshold, carry it and release it over the cell.
std::string InputScript(const Layout& layout, const std::vector<Placement>& placements) {
    std::ostringstream s;
    s << "5 down 540 1560\n6 up 540 1560\n";
    int frame = 40;
    for (const auto& p : placements) {
        const float fx = layout.PixelX(layout.stackX.at(p.stack)), fy = layout.PixelY(layout.stackY);
        const float tx = layout.PixelX(layout.CellX(p.column)), ty = layout.PixelY(layout.CellY(p.row));
        s << frame << " down " << fx << ' ' << fy << '\n'
          << frame + 1 << " move " << fx << ' ' << fy + 20 << '\n'
          << frame + 2 << " move " << (fx + tx) / 2 << ' ' << (fy + ty) / 2 << '\n'
          << frame + 3 << " move " << tx << ' ' << ty << '\n'
          << frame + 4 << " up " << tx << ' ' << ty << '\n';
        frame += 12;
    }
    return s.str();
}

std::vector<std::string> PresetOptions(const BuildCase& c) {
    return {"--store", "LevelOverride=1", "--store", "InventoryPresetIndex=" + std::to_string(c.preset), "--store",
            std::string("OverrideBudgetMultiplier=") + c.multiplier};
}

bool At(const nlohmann::json& object, float x, float y) {
    return std::abs(object["position"][0].get<float>() - x) < 1e-4f &&
           std::abs(object["position"][1].get<float>() - y) < 1e-4f;
}

class ArenaBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(ArenaBuild, ThreePartsPlacedAndTheBudgetAsTheCataloguePredicts) {
    const BuildCase& c = GetParam();
    const nlohmann::json level = ReadLevel();
    const nlohmann::json* settings = FindComponent(level["objects"], "ComponentsSettings");
    ASSERT_NE(settings, nullptr);
    const auto& presetRef = (*settings)["DifferentPresets"][c.preset];
    const auto& preset = level["presets"][Id(presetRef)];
    const auto& stacks = preset["Components"];
    auto price = [&](int stack) { return level["items"][Id(stacks[stack]["DisplayItem"])]["Value"].get<int>(); };

    TempDir dir;
    std::vector<std::string> args = {"--level", kLevel, "--frames", "2"};
    for (const auto& a : PresetOptions(c)) args.push_back(a);
    const SimRun before = RunSim(dir, args, 1, "layout");
    ASSERT_EQ(before.result.status, 0) << before.err;
    const Layout layout = ReadLayout(before);
    ASSERT_EQ(layout.stackX.size(), stacks.size());
    EXPECT_EQ(before.Object("Hud/FightButton")["active"], false) << "nothing on the grid yet";

    WriteBytes(dir / "build.input", InputScript(layout, c.placements));
    const int frames = 40 + 12 * static_cast<int>(c.placements.size()) + 10;
    args = {"--level", kLevel, "--input", (dir / "build.input").string(), "--frames", std::to_string(frames)};
    for (const auto& a : PresetOptions(c)) args.push_back(a);
    const SimRun run = RunSim(dir, args, frames - 1, "build");
    ASSERT_EQ(run.result.status, 0) << run.err;
    EXPECT_TRUE(run.LinesWith("ERROR").empty()) << run.result.out;
    EXPECT_TRUE(run.LinesWith("WARN").empty()) << run.result.out;

    // The start tap's release starts play.
    EXPECT_EQ(run.FrameOf("INFO LEVEL START TRACKED"), 6);
    EXPECT_EQ(run.FrameOf(R"(EVENT {"event":"game_started","level":"1"})"), 6);
    EXPECT_EQ(run.Object("Screens/StartScreen")["active"], false);

    // Each part lies on its cell, on the grid list after the core, and its slot names it.
    const auto& inventory = FieldsAt(run, "BuildCanvas/Grid", "InventoryItemManagement");
    ASSERT_EQ(inventory["m_ItemsOnGrid"].size(), c.placements.size() + 1);
    for (const auto& p : c.placements) {
        const std::string item = stacks[p.stack]["DisplayItem"];
        const float x = layout.CellX(p.column), y = layout.CellY(p.row);
        int found = 0;
        for (const auto& o : run.dump["objects"]) {
            if (o["name"] != "PartSprite" || !At(o, x, y)) continue;
            EXPECT_EQ(SimRun::Fields(o, "SpriteData")["item"], item);
            ++found;
        }
        EXPECT_EQ(found, 1) << item << " on column " << p.column << ", row " << p.row;
    }

    // Quantities: one fewer for each part taken.
    const auto& items = inventory["Items"];
    for (size_t s = 0; s < stacks.size(); ++s) {
        int taken = 0;
        for (const auto& p : c.placements) taken += p.stack == static_cast<int>(s);
        EXPECT_EQ(items[s]["ItemQuanity"], stacks[s]["ItemQuanity"].get<int>() - taken) << "stack " << s;
    }

    // The budget is the multiplier times the authored stacks' worth; the spend is the price of
    // the parts taken, in the good colour while it stays within the budget.
    float worth = 0;
    for (size_t s = 0; s < stacks.size(); ++s) worth += price(static_cast<int>(s)) * stacks[s]["ItemQuanity"].get<float>();
    const float budget = std::stof(c.multiplier) * worth;
    int spend = 0;
    for (const auto& p : c.placements) spend += price(p.stack);
    EXPECT_EQ(FieldsAt(run, "Hud/BudgetText", "TextLabel")["text"], "Budget: $" + std::to_string(std::lround(budget)));
    const auto& spendText = FieldsAt(run, "Hud/SpendText", "TextLabel");
    EXPECT_EQ(spendText["text"], "$" + std::to_string(spend));
    const auto& colours = FieldsAt(run, "EditorSettings", "BudgetControl");
    EXPECT_EQ(spendText["color"], spend <= budget ? colours["c_GoodColour"] : colours["c_BadColour"]);

    EXPECT_EQ(run.Object("Hud/FightButton")["active"], true);
    // The pre-built sections of the preset stand where it puts them.
    for (size_t i = 0; i < preset["StartingObjects"].size(); ++i) {
        const auto& position = preset["ObjectPositions"][i];
        EXPECT_TRUE(At(run.Object("PrebuiltArmour"), position[0], position[1]));
    }
}

// Cells are (column, row) of the 5 x 4 grid; the core lies on column 2, row 1.
INSTANTIATE_TEST_SUITE_P(
    Presets, ArenaBuild,
    ::testing::Values(
        // Wheel under the core, a block to its left and the crossbow to its right: within budget.
        BuildCase{"StarterAroundTheCore", 0, "0.5", {{0, 2, 0}, {1, 1, 1}, {2, 3, 1}}},
        // Two maces in a row from one stack, the second beside the first, and a glove on top.
        BuildCase{"BrawlerChain", 1, "0.8", {{3, 3, 1}, {3, 4, 1}, {2, 2, 2}}},
        // Three dear parts on a tight budget, with the pre-built armour behind the core.
        BuildCase{"ArsenalOverBudget", 2, "0.25", {{6, 3, 1}, {5, 1, 1}, {2, 2, 2}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ArenaLevel, ChecksCleanWithNoWarnings) {
    TempDir dir;
    const auto err = (dir / "err.txt").string();
    const CommandResult result = RunGridbrawl({"check", kLevel}, err);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kLevel + ": ok\n");
    EXPECT_EQ(ReadBytes(err), "");
}

}  // namespace
}  // namespace gb::testing
