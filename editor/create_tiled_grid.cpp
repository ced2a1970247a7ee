/*
 * Lays out a grid of tile objects from the component's own position on start, with one cell
 * reserved for the core part. CreateTileGrid turns the alignments into the centre of cell (0, 0),
 * keeps it in m_StartXPosition and m_StartYPosition, and walks the cells. Ordinary cells get a
 * plain tile, while the core cell gets a tile with its slot off, a sprite for PlayerItem and, if
 * that part has one, an overlay. The core sprite is then added to the InventoryItemManagement on
 * the same object. CheckGrid is hooked in at registration and tests the configured sizes.
 */
#include "editor/create_tiled_grid.hpp"

#include "editor/drag_drop.hpp"
#include "editor/element_follower.hpp"
#include "editor/inventory_item_management.hpp"
#include "editor/item_slot.hpp"
#include "editor/sprite_data.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/level_check.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/ui_image.hpp"

namespace gb {

namespace {
// Sizes that make objects are bounded; a core tile off the grid is almost surely a slip.
void CheckGrid(const CreateTiledGrid& grid, LevelCheck& check) {
    const int nx = grid.AmountOfTilesOnXAxis, ny = grid.AmountOfTilesOnYAxis;
    const bool columns = check.AtMost("AmountOfTilesOnXAxis", nx, CreateTiledGrid::kMaxTilesPerAxis, "columns");
    const bool rows = check.AtMost("AmountOfTilesOnYAxis", ny, CreateTiledGrid::kMaxTilesPerAxis, "rows");
    // Two axes can each be within their own limit and still multiply to more tiles than a scene
    // holds, so the product needs its own test. It is taken in 64 bits so that it cannot overflow
    // an int.
    if (columns && rows && nx > 0 && ny > 0 && int64_t{nx} * ny > static_cast<int64_t>(Scene::kMaxLiveObjects))
        check.Error("", "a grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " tiles is more than the " +
                            std::to_string(Scene::kMaxLiveObjects) + " objects a scene holds");
    // An empty grid has no cells at all, so a warning about where the core tile lies would say
    // nothing useful.
    if (nx <= 0 || ny <= 0) return;
    const int px = grid.PlayerPositionX, py = grid.PlayerPositionY;
    if (px < 0 || px >= nx || py < 0 || py >= ny)
        check.Warning(px < 0 || px >= nx ? "PlayerPositionX" : "PlayerPositionY",
                      "the core tile (" + std::to_string(px) + ", " + std::to_string(py) + ") lies outside the " +
                          std::to_string(nx) + " x " + std::to_string(ny) +
                          " grid: no tile holds the core part, and the fight button then needs two placed parts");
}
}  // namespace

GB_REGISTER_COMPONENT(CreateTiledGrid) {
    cls.Requires<InventoryItemManagement>();
    cls.Validate(&CheckGrid);
    cls.Field("c_BaseTilePrefab", &CreateTiledGrid::c_BaseTilePrefab);
    cls.Field("c_BaseTileWidth", &CreateTiledGrid::c_BaseTileWidth);
    cls.Field("c_BaseTileHeight", &CreateTiledGrid::c_BaseTileHeight);
    cls.Field("c_VerticalTileAlignment", &CreateTiledGrid::c_VerticalTileAlignment);
    cls.Field("c_HorizontalTileAlignment", &CreateTiledGrid::c_HorizontalTileAlignment);
    cls.Field("AmountOfTilesOnXAxis", &CreateTiledGrid::AmountOfTilesOnXAxis);
    cls.Field("AmountOfTilesOnYAxis", &CreateTiledGrid::AmountOfTilesOnYAxis);
    cls.Field("PlayerPositionX", &CreateTiledGrid::PlayerPositionX);
    cls.Field("PlayerPositionY", &CreateTiledGrid::PlayerPositionY);
    cls.Field("PlayerItem", &CreateTiledGrid::PlayerItem);
    cls.Field("c_DraggableSpritePrefab", &CreateTiledGrid::c_DraggableSpritePrefab);
    cls.Field("c_SecondarySpritePrefab", &CreateTiledGrid::c_SecondarySpritePrefab);
    cls.Field("m_StartXPosition", &CreateTiledGrid::m_StartXPosition, FieldRole::Runtime);
    cls.Field("m_StartYPosition", &CreateTiledGrid::m_StartYPosition, FieldRole::Runtime);
    cls.Operation("CreateTileGrid", &CreateTiledGrid::CreateTileGrid);
}

void CreateTiledGrid::Start() { CreateTileGrid(); }

void CreateTiledGrid::CreateTileGrid() {
    const float w = c_BaseTileWidth, h = c_BaseTileHeight;
    const int nx = AmountOfTilesOnXAxis, ny = AmountOfTilesOnYAxis;
    // 1. The grid object's position.
    const float ax = Object().Position().x, ay = Object().Position().y;
    // 2. Vertical start: the side of the position the grid lies on.
    float y0 = ay - h * static_cast<float>(ny) / 2;
    // The name tells where the grid lies relative to the position. With ay = 10, h = 2 and ny = 4,
    // Bottom spans 2 to 10, Top spans 10 to 18, and the centred default spans 6 to 14.
    if (c_VerticalTileAlignment == VerticalAlignment::Bottom) y0 = ay - h * static_cast<float>(ny);
    else if (c_VerticalTileAlignment == VerticalAlignment::Top) y0 = ay;
    // 3. Horizontal start: the edge of the grid that sits on the position.
    float x0 = ax - w * static_cast<float>(nx) / 2;
    // Here the name tells which edge touches the position, so Left makes the grid extend to the
    // right. With ax = 0, w = 2 and nx = 3, Left spans 0 to 6, Right spans -6 to 0, and the
    // default spans -3 to 3.
    if (c_HorizontalTileAlignment == HorizontalAlignment::Left) x0 = ax;
    else if (c_HorizontalTileAlignment == HorizontalAlignment::Right) x0 = ax - w * static_cast<float>(nx);
    // 4. The centre of cell (0, 0).
    m_StartXPosition = x0 + w * 0.5f;
    // Tiles are placed by their centres, hence the half tile: a bottom edge at 6 with h = 2 gives
    // row centres at 7, 9, 11 and so on.
    m_StartYPosition = y0 + h * 0.5f;
    if (!c_BaseTilePrefab) {
        if (nx > 0 && ny > 0) GetLog().Error("CreateTiledGrid: c_BaseTilePrefab is not set; no grid is laid out");
        return;
    }
    // 5. Column by column, each from the bottom up; rows grow upward.
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const float x = m_StartXPosition + w * static_cast<float>(i);
            const float y = m_StartYPosition + h * static_cast<float>(j);
            if (i == PlayerPositionX && j == PlayerPositionY) CreatePlayerTile();
            else CreateBaseTile(x, y);
        }
    }
}

// Dereferences c_BaseTilePrefab without a test; CreateTileGrid has checked it before the loop.
void CreateTiledGrid::CreateBaseTile(float x, float y) {
    SceneObject& tile = GetScene().Instantiate(*c_BaseTilePrefab, {x, y, 0}, kIdentityQuat);
    tile.SetParent(&Object());
}

// Works out its cell from the stored start values instead of taking coordinates, so CreateTileGrid
// must have set them first.
void CreateTiledGrid::CreatePlayerTile() {
    // 1. The core cell's centre.
    const float x = m_StartXPosition + c_BaseTileWidth * static_cast<float>(PlayerPositionX);
    const float y = m_StartYPosition + c_BaseTileHeight * static_cast<float>(PlayerPositionY);
    // 2. A tile that takes no drops.
    SceneObject& tile = GetScene().Instantiate(*c_BaseTilePrefab, {x, y, 0}, kIdentityQuat);
    if (auto* slot = tile.GetComponent<ItemSlot>()) slot->SetEnabled(false);
    tile.SetParent(&Object());
    // Returning here keeps the tile that takes no drops in the grid, but no core is added to the
    // inventory's list.
    if (!c_DraggableSpritePrefab || !PlayerItem) {
        GetLog().Error(
            "CreateTiledGrid: c_DraggableSpritePrefab and PlayerItem must be set; the core tile has no core sprite");
        return;
    }
    // 3, 4. The core sprite, at the sprite template's own depth.
    const float z = (*c_DraggableSpritePrefab).objects.front().position.z;
    SceneObject& core = GetScene().Instantiate(*c_DraggableSpritePrefab, {x, y, z}, kIdentityQuat);
    core.tag = "Player";
    // 5. Its overlay, placed first so that it precedes the core sprite.
    if (PlayerItem->SecondaryOverlayIcon) {
        if (c_SecondarySpritePrefab) {
            SceneObject& overlay = GetScene().Instantiate(*c_SecondarySpritePrefab, {x, y, z}, kIdentityQuat);
            // The core has to exist before the overlay because the follower takes it as its
            // target, yet it is parented only after the overlay. Both are children of the grid, so
            // moving the core's SetParent up would reverse their order.
            overlay.SetParent(&Object());
            if (auto* follower = overlay.GetComponent<ElementFollower>()) follower->target = core;
            if (auto* image = overlay.GetComponent<UiImage>()) image->sprite = PlayerItem->SecondaryOverlayIcon;
        } else {
            GetLog().Error(
                "CreateTiledGrid: c_SecondarySpritePrefab is not set; the core sprite's overlay is not shown");
        }
    }
    // 6. The core sprite under the grid, showing its part, never dragged.
    core.SetParent(&Object());
    if (auto* image = core.GetComponent<UiImage>()) image->sprite = PlayerItem->SpriteIcon;
    if (auto* drag = core.GetComponent<DragDrop>()) drag->SetEnabled(false);
    if (auto* data = core.GetComponent<SpriteData>()) data->item = PlayerItem;
    // 7. The first entry of the grid list.
    if (auto* inventory = Object().GetComponent<InventoryItemManagement>()) inventory->AddItemToGrid(core);
    else GetLog().Error("CreateTiledGrid on " + Object().Path() + " needs an InventoryItemManagement beside it");
}

}  // namespace gb
