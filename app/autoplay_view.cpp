/*
 * Turns a live scene into plain values the bot can aim by: what can be picked up, where it can be
 * dropped, how the level and the fight stand. The functions look up a component in the scene, copy
 * its fields into a Sight struct, and leave that struct at its defaults when the component is
 * absent. Screen positions for stacks, tiles and the fight button go through PressablePoint, so a
 * target hidden under other UI is left out. The build view needs a started inventory; flow, fight
 * and budget can be read at any time.
 */
#include "app/autoplay_view.hpp"

#include <cmath>

#include "editor/budget_control.hpp"
#include "editor/create_tiled_grid.hpp"
#include "editor/inventory_item_management.hpp"
#include "editor/item.hpp"
#include "editor/item_slot.hpp"
#include "editor/sprite_data.hpp"
#include "flow/canvas_manager.hpp"
#include "driving/controlled_movement.hpp"
#include "flow/fight_button.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_manager.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"

namespace gb {

namespace {

// Side neighbours on the grid are one tile width apart and diagonal ones √2 widths: a distance
// below the midpoint of the two is a side neighbour, as the vehicle assembly counts joints.
bool IsSideNeighbour(Vec3 a, Vec3 b, float tileWidth) {
    // With a tile width of 1 the threshold is about 1.207: a side neighbour at 1 passes, a
    // diagonal one at 1.414 does not. The margin on both sides absorbs rounding in the positions.
    const float threshold = tileWidth * (1 + std::sqrt(2.0f)) / 2;
    const float dx = a.x - b.x, dy = a.y - b.y;
    // Compares squares, which spares a square root; depth (z) plays no part.
    return dx * dx + dy * dy < threshold * threshold;
}

// An empty grid list gives false for every cell, so without a core no tile is offered at all.
// Empty references in the list are passed over.
bool NextToTheBuild(Vec3 cell, const InventoryItemManagement& inventory) {
    for (const auto& sprite : inventory.m_ItemsOnGrid)
        if (sprite && IsSideNeighbour(cell, sprite->Position(), inventory.c_BaseTileWidth)) return true;
    return false;
}

std::vector<StackSight> LookAtStacks(const Scene& scene, const InventoryItemManagement& inventory) {
    std::vector<StackSight> stacks;
    // The index stays the position in m_DifferentSprites even when earlier entries are skipped, so
    // the stack number in the log still matches the row.
    for (size_t i = 0; i < inventory.m_DifferentSprites.size(); ++i) {
        const Ref<SceneObject>& sprite = inventory.m_DifferentSprites[i];
        if (!sprite) continue;
        const SpriteData* data = sprite->GetComponent<SpriteData>();
        if (!data || !data->item) continue;
        const auto point = PressablePoint(scene, *sprite);
        // A part that is covered or not drawn cannot be picked up by a finger, so its stack is
        // left out.
        if (!point) continue;
        stacks.push_back({static_cast<int>(i), data->item->recordId, data->item->Value, sprite, *point});
    }
    return stacks;
}

std::vector<CellSight> LookAtFreeCells(const Scene& scene, const InventoryItemManagement& inventory) {
    const CreateTiledGrid* grid = inventory.Object().GetComponent<CreateTiledGrid>();
    std::vector<CellSight> cells;
    for (ItemSlot* slot : scene.FindAll<ItemSlot>()) {
        // A slot counts as taken if either its item or its current sprite is set; both must be
        // empty for a drop target.
        if (!slot->Enabled() || slot->theItem || slot->m_CurrentSlot) continue;
        const Vec3 at = slot->Object().Position();
        // The distance test comes before PressablePoint because that one runs a hit test over the
        // UI, which is too dear to spend on tiles far from the build.
        if (!NextToTheBuild(at, inventory)) continue;
        const auto point = PressablePoint(scene, slot->Object());
        if (!point) continue;
        CellSight cell;
        if (grid && grid->c_BaseTileWidth > 0 && grid->c_BaseTileHeight > 0) {
            // Rounds to the nearest tile so a small float error cannot shift the column: with a
            // start of -3 and a width of 1.5, x = 0.01 gives 2.007 and so column 2. Without a
            // usable grid both numbers stay 0; they serve the log, while the drag itself aims at
            // the screen point.
            cell.column = static_cast<int>(std::lround((at.x - grid->m_StartXPosition) / grid->c_BaseTileWidth));
            cell.row = static_cast<int>(std::lround((at.y - grid->m_StartYPosition) / grid->c_BaseTileHeight));
        }
        cell.slot = Ref<ItemSlot>(slot);
        cell.screen = *point;
        cells.push_back(cell);
    }
    return cells;
}

}  // namespace

BuildSight LookAtBuild(const Scene& scene) {
    BuildSight sight;
    const InventoryItemManagement* inventory = scene.FindFirst<InventoryItemManagement>();
    // Before the inventory has started, hasGrid stays false and the bot's build step moves on
    // instead of planning a drag.
    if (inventory && inventory->HasStarted()) {
        sight.hasGrid = true;
        sight.stacks = LookAtStacks(scene, *inventory);
        sight.freeCells = LookAtFreeCells(scene, *inventory);
        // The core takes one entry, so four entries mean three parts; the empty case is split off
        // so that the count cannot become -1.
        sight.placedParts = inventory->m_ItemsOnGrid.empty() ? 0 : static_cast<int>(inventory->m_ItemsOnGrid.size()) - 1;
    }
    sight.budget = LookAtBudget(scene);
    return sight;
}

BudgetSight LookAtBudget(const Scene& scene) {
    const BudgetControl* budget = scene.FindFirst<BudgetControl>();
    // The default has shown = false, which makes the bot's planner ignore prices rather than
    // compare them with a limit of 0.
    if (!budget) return {};
    return {true, budget->m_Budget, budget->m_CurrentSpend};
}

std::optional<Vec2> PressablePoint(const Scene& scene, const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return std::nullopt;
    const Canvas* canvas = Canvas::RootOf(object);
    UiEventSystem* ui = UiEventSystem::Of(scene);
    CanvasView view;
    if (!canvas || !ui || !canvas->MakeView(view)) return std::nullopt;
    Vec2 corners[4];
    if (!view.ScreenQuad(view.Projection() * canvas->RelativeMatrix(object), RectMin(object.rect),
                         RectMax(object.rect), corners))
        return std::nullopt;
    // The mean of the corners is the middle even of a rotated rectangle: x values 100, 100, 180,
    // 180 give 140.
    const Vec2 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    const SceneObject* top = ui->TopmostAt(centre);
    // The hit may be on a child, such as a label on a button; a hit on something unrelated means
    // the object is covered at its centre.
    if (!top || !top->IsChildOf(object)) return std::nullopt;
    return centre;
}

std::vector<Vec2> TapCandidates(const Scene& scene) {
    constexpr float kStep = 60;
    constexpr float kMargin = 40;  // fingers do not tap the very edge of a phone
    std::vector<Vec2> points;
    const Input* input = scene.GetServices().input;
    if (!input) return points;
    const Vec2 screen = input->ScreenSize();
    // A 400 by 300 screen gives rows at 260, 200, 140 and 80 and columns from 40 to 340, 24 points
    // in all. A screen under 80 pixels in either direction gives none.
    for (float y = screen.y - kMargin; y >= kMargin; y -= kStep)
        for (float x = kMargin; x <= screen.x - kMargin; x += kStep) points.push_back({x, y});
    return points;
}

bool IsOffTheUi(const Scene& scene, Vec2 point) {
    UiEventSystem* ui = UiEventSystem::Of(scene);
    // Without an event system there is no UI to hit, so every point counts as free.
    return !ui || !ui->TopmostAt(point);
}

FlowSight LookAtFlow(const Scene& scene) {
    FlowSight sight;
    const LevelManager* level = scene.FindFirst<LevelManager>();
    if (!level) return sight;
    sight.hasLevel = true;
    sight.waitingToStart = level->m_WaitingToStart;
    sight.outcome = level->m_CondisionAlreadyCalled;
    sight.restartArmed = level->m_waitingForClickRestart;
    const CanvasManager* screens = level->theCanvasManager.Get();
    // Completed and failed share the outcome flag; the active completion screen is what tells them
    // apart.
    sight.completed = screens && screens->levelCompletedCanvas && screens->levelCompletedCanvas->ActiveSelf();
    return sight;
}

FightSight LookAtFight(const Scene& scene) {
    FightSight sight;
    const GameManager* referee = scene.FindFirst<GameManager>();
    if (!referee) return sight;
    // Read before the early return below, so the opponent is known even while no vehicle has been
    // built.
    sight.hasOpponent = static_cast<bool>(referee->m_AiPlayerScript);
    const SceneObject* vehicle = referee->m_BuiltPlayer.Get();
    if (!referee->m_HasBuiltPlayer || !vehicle) return sight;
    sight.built = true;
    sight.vehicleX = vehicle->Position().x;
    const ControlledMovement* driving = vehicle->GetComponent<ControlledMovement>();
    sight.canDrive = driving && driving->IsActiveAndEnabled();
    // The dead zone as the driving works it out on its first frame, which may not have run yet.
    const Input* input = scene.GetServices().input;
    // A percentage of the screen width: 5 percent of 1080 pixels is 54.
    if (driving && input) sight.deadZone = driving->c_DeadzonePercentage / 100 * input->ScreenSize().x;
    return sight;
}

std::optional<Vec2> FightButtonPoint(const Scene& scene, bool& shown) {
    shown = false;
    const FightButton* fight = scene.FindFirst<FightButton>();
    if (!fight || !fight->c_FightButton) return std::nullopt;
    const SceneObject& control = *fight->c_FightButton;
    // Set before the remaining checks, so the caller can tell a visible button that cannot be
    // pressed from one that is not shown.
    shown = control.ActiveInHierarchy();
    const Button* button = control.GetComponent<Button>();
    if (!shown || !button || button->onClick.empty()) return std::nullopt;
    return PressablePoint(scene, control);
}

}  // namespace gb
