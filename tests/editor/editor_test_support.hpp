#pragma once
// The build phase of tests/scenarios/editor_build.json, played in process through the pointer as
// a player's finger would: presses, drags and releases at screen positions. A test may patch the
// level's JSON before booting (other presets, fields, templates).
//
// The grid canvas is seen through an orthographic camera of half-height 5 on the 1080x1920
// screen: 192 pixels a world unit, world (0, 0) at the screen's centre. Grid cells are one unit,
// columns 0..4 at world x -2..2 and rows 0..3 at world y 0..3; the core tile is column 2, row 1.
// The stacks lie on world y -3, centred on x 0.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/budget_control.hpp"
#include "editor/components_settings.hpp"
#include "editor/create_tiled_grid.hpp"
#include "editor/drag_drop.hpp"
#include "editor/element_follower.hpp"
#include "editor/inventory_item_management.hpp"
#include "editor/item_slot.hpp"
#include "editor/sprite_data.hpp"
#include "platform/scene/json.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_layout.hpp"
#include "tests/support/engine_driver.hpp"

namespace gb::editortest {

using testing::kFrame;
inline constexpr float kPixelsPerUnit = 192;

inline Vec2 Pixel(Vec2 world) { return Vec2{540, 960} + world * kPixelsPerUnit; }
// The world centre of a grid cell and of a stack of a row of n.
inline Vec2 CellWorld(int column, int row) { return {static_cast<float>(column) - 2, static_cast<float>(row)}; }
inline Vec2 StackWorld(int i, int n = 3) { return {static_cast<float>(i) - static_cast<float>(n - 1) / 2, -3}; }
inline Vec2 CellPixel(int column, int row) { return Pixel(CellWorld(column, row)); }
inline Vec2 StackPixel(int i, int n = 3) { return Pixel(StackWorld(i, n)); }
// Between the grid and the stacks, where no part of the level takes a drop.
inline const Vec2 kEmptySpace = Pixel({2.4f, -1.5f});
inline constexpr int kCoreColumn = 2, kCoreRow = 1;

inline Json EditorLevelJson() {
    std::ifstream in(std::string(GB_SOURCE_DIR) + "/tests/scenarios/editor_build.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// The component description of type `type` on the object with level-data id `id`, anywhere in
// the level's object tree.
inline Json* FindComponentJson(Json& objects, const std::string& id, const std::string& type) {
    for (Json& o : objects) {
        if (o.value("id", "") == id)
            for (Json& c : o["components"])
                if (c["type"] == type) return &c;
        if (o.contains("children"))
            if (Json* found = FindComponentJson(o["children"], id, type)) return found;
    }
    return nullptr;
}

inline bool Near(Vec3 a, Vec2 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; }

class EditorTest : public ::testing::Test, public testing::EngineDriver {
public:
    // The level as JSON, for a test to patch before Boot.
    Json level = EditorLevelJson();
    std::unique_ptr<SettingsStore> store = SettingsStore::InMemory();

    Json& ComponentData(const std::string& id, const std::string& type) {
        Json* c = FindComponentJson(level["objects"], id, type);
        if (!c) ADD_FAILURE() << "no " << type << " on " << id;
        static Json none;
        return c ? *c : none;
    }
    void UsePresets(const std::vector<std::string>& presets) {
        Json list = Json::array();
        for (const auto& p : presets) list.push_back("preset:" + p);
        ComponentData("settings", "ComponentsSettings")["DifferentPresets"] = list;
    }
    void UseMultiplier(float m) {
        ComponentData("settings", "ComponentsSettings")["c_MinBudgetMultiplier"] = m;
        ComponentData("settings", "ComponentsSettings")["c_MaxBudgetMultiplier"] = m;
    }

    // Reads the (patched) level and creates the scene: every creation hook runs, no frame yet.
    void Boot(uint64_t seed = 1) {
        auto loaded = LoadLevelText(level.dump(), "editor_build.json", std::string(GB_SOURCE_DIR) + "/tests/scenarios");
        ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
        EngineOptions options;
        options.seed = seed;
        engine.reset();  // one engine at a time: each points the process log at its own
        engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(loaded.level)),
                                          std::move(store), options);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
    }
    // Boot and the first frame: the grid and the stacks are laid out.
    void Play(uint64_t seed = 1) {
        Boot(seed);
        Frames();
    }
    void Reload() {
        engine->RequestSceneLoad(S().Name());
        Frames();
    }

    SettingsStore& Stored() { return engine->Store(); }

    // The finger, besides Press, Move and Release: Lift presses and moves 16 pixels, which
    // begins the drag.
    void Lift(Vec2 at) {
        Press(at);
        Move(at + Vec2{0, 16});
    }
    void Drag(Vec2 from, Vec2 to) {
        Lift(from);
        Move(to);
        Release(to);
    }
    // A part from stack i of a row of n onto a grid cell.
    void Place(int stack, int column, int row, int n = 3) { Drag(StackPixel(stack, n), CellPixel(column, row)); }

    InventoryItemManagement& Inventory() { return *InventoryItemManagement::Instance; }
    SceneObject& GridObject() { return *S().Find("BuildCanvas/Grid"); }
    CreateTiledGrid& Grid() { return *GridObject().GetComponent<CreateTiledGrid>(); }
    ComponentsSettings& Settings() { return *S().Find("EditorSettings")->GetComponent<ComponentsSettings>(); }
    BudgetControl& Budget() { return *S().Find("EditorSettings")->GetComponent<BudgetControl>(); }
    TextLabel& BudgetText() { return *S().Find("Hud/BudgetText")->GetComponent<TextLabel>(); }
    TextLabel& SpendText() { return *S().Find("Hud/SpendText")->GetComponent<TextLabel>(); }
    int Quantity(size_t stack) { return Inventory().Items.at(stack).ItemQuanity; }
    SceneObject* WaitingSprite(size_t stack) { return Inventory().m_DifferentSprites.at(stack).Get(); }
    SceneObject& Badge(size_t stack) { return *Inventory().m_DifferentTilesQuanityIcons.at(stack); }
    std::string BadgeText(size_t stack) { return Badge(stack).GetComponentInChildren<TextLabel>(true)->text; }

    // The grid tile whose centre lies on the cell.
    SceneObject* Tile(int column, int row) {
        for (SceneObject* child : GridObject().Children())
            if (child->GetComponent<ItemSlot>() && Near(child->Position(), CellWorld(column, row))) return child;
        return nullptr;
    }
    ItemSlot& Slot(int column, int row) { return *Tile(column, row)->GetComponent<ItemSlot>(); }
    // Part sprites (with SpriteData) that are children of the grid object, in sibling order.
    std::vector<SceneObject*> PartSprites() {
        std::vector<SceneObject*> out;
        for (SceneObject* child : GridObject().Children())
            if (child->GetComponent<SpriteData>() && !child->IsMarkedForDestroy()) out.push_back(child);
        return out;
    }
    std::vector<SceneObject*> Overlays() {
        std::vector<SceneObject*> out;
        for (SceneObject* child : GridObject().Children())
            if (child->GetComponent<ElementFollower>() && !child->IsMarkedForDestroy()) out.push_back(child);
        return out;
    }
    std::vector<SceneObject*> GridList() {
        std::vector<SceneObject*> out;
        for (const auto& r : Inventory().m_ItemsOnGrid) out.push_back(r.Get());
        return out;
    }
    static std::string ItemOf(const SceneObject& sprite) {
        const SpriteData* data = sprite.GetComponent<SpriteData>();
        return data && data->item ? data->item->recordId : "";
    }
};

inline const Rgba kGood{0, 0.8f, 0, 1};
inline const Rgba kBad{0.9f, 0.1f, 0.1f, 1};

}  // namespace gb::editortest
