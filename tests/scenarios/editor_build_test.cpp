// The build phase played through `gridbrawl sim` with a scripted finger: three parts dragged from
// their stacks onto the grid, then the dump read back for the grid list, the stacks, the slots
// and the budget texts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/sim_run.hpp"

namespace gb::testing {
namespace {

const std::string kLevel = std::string(GB_SOURCE_DIR) + "/tests/scenarios/editor_build.json";
const std::string kInput = std::string(GB_SOURCE_DIR) + "/tests/scenarios/editor_build.input";

class EditorBuildRun : public ::testing::Test {
public:
    void SetUp() override {
        run = RunSim(dir, {"--level", kLevel, "--input", kInput, "--frames", "45"}, 40);
        ASSERT_EQ(run.result.status, 0) << run.err;
        for (const auto& o : dump["objects"]) byUid[o["uid"].get<uint64_t>()] = &o;
    }
    const nlohmann::json& Object(const std::string& path) const { return run.Object(path); }
    static const nlohmann::json& Fields(const nlohmann::json& object, const std::string& type) {
        return SimRun::Fields(object, type);
    }
    // The object an "object:<uid>" or "component:<uid>/<Type>" reference names.
    const nlohmann::json& Named(const nlohmann::json& reference) const {
        const std::string text = reference.get<std::string>();
        const auto colon = text.find(':');
        const auto uid = std::stoull(text.substr(colon + 1));
        static const nlohmann::json none;
        const auto it = byUid.find(uid);
        if (it == byUid.end()) ADD_FAILURE() << "nothing is " << text;
        return it == byUid.end() ? none : *it->second;
    }
    static bool At(const nlohmann::json& object, float x, float y) {
        return std::abs(object["position"][0].get<float>() - x) < 1e-4f &&
               std::abs(object["position"][1].get<float>() - y) < 1e-4f;
    }

    TempDir dir;
    SimRun run;
    const CommandResult& result = run.result;
    const nlohmann::json& dump = run.dump;
    std::map<uint64_t, const nlohmann::json*> byUid;
};

TEST_F(EditorBuildRun, ThreePartsLandOnTheGridAndTheBudgetFollows) {
    EXPECT_NE(result.out.find("0 INFO scene loaded: editor_build"), std::string::npos);
    EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;

    const auto& inventory = Fields(Object("BuildCanvas/Grid"), "InventoryItemManagement");
    // Stacks: 3 wheels, 1 block, 2 spikes, one of each taken.
    const auto& items = inventory["Items"];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["DisplayItem"], "item:wheel");
    EXPECT_EQ(items[0]["ItemQuanity"], 2);
    EXPECT_EQ(items[1]["ItemQuanity"], 0);
    EXPECT_EQ(items[2]["ItemQuanity"], 1);
    EXPECT_EQ(inventory["m_DifferentSprites"][1], nullptr) << "the block's stack is empty";

    // The grid list: the core first, then the parts in the order they were placed, each on its
    // cell and named by that cell's slot.
    const auto& grid = inventory["m_ItemsOnGrid"];
    ASSERT_EQ(grid.size(), 4u);
    const auto& core = Named(grid[0]);
    EXPECT_EQ(core["tag"], "Player");
    EXPECT_EQ(Fields(core, "SpriteData")["item"], "item:core");
    struct Placed {
        const char* item;
        float x, y;
    };
    const Placed placed[] = {{"item:wheel", -1, 1}, {"item:block", 1, 1}, {"item:spike", 0, 2}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& sprite = Named(grid[i + 1]);
        EXPECT_EQ(Fields(sprite, "SpriteData")["item"], placed[i].item);
        EXPECT_TRUE(At(sprite, placed[i].x, placed[i].y)) << placed[i].item << " at " << sprite["position"];
        const auto& slot = Named(Fields(sprite, "DragDrop")["m_PreviousSlot"]);
        EXPECT_TRUE(At(slot, placed[i].x, placed[i].y));
        EXPECT_EQ(Fields(slot, "ItemSlot")["theItem"], placed[i].item);
        EXPECT_EQ(Named(Fields(slot, "ItemSlot")["m_CurrentSlot"])["uid"], sprite["uid"]);
    }
    // The spike's overlay followed it onto its cell.
    int overlaysOnCell = 0;
    for (const auto& o : dump["objects"])
        if (o["name"] == "OverlaySprite" && At(o, 0, 2)) ++overlaysOnCell;
    EXPECT_EQ(overlaysOnCell, 1);

    // Half of 3 x 50 + 100 + 2 x 40 is 165; the three parts cost 190, over the budget.
    EXPECT_EQ(Fields(Object("Hud/BudgetText"), "TextLabel")["text"], "Budget: $165");
    const auto& spend = Fields(Object("Hud/SpendText"), "TextLabel");
    EXPECT_EQ(spend["text"], "$190");
    EXPECT_EQ(spend["color"], Fields(Object("EditorSettings"), "BudgetControl")["c_BadColour"]);
    EXPECT_EQ(Object("Hud/FightButton")["active"], true);
    // The pre-built section stands where the preset puts it.
    EXPECT_TRUE(At(Object("PrebuiltBlock"), 0, -1));
}

}  // namespace
}  // namespace gb::testing
