#pragma once
// CreateTiledGrid: lays out the build grid on the first frame: a grid tile (with an ItemSlot)
// per cell, column by column from the left, each column from the bottom up. One cell, the core
// tile, takes no drops and carries the core sprite instead: the player's core part, tagged
// "Player", which cannot be dragged. The grid shares its object with the inventory, so tiles and
// part sprites are siblings in one anchored-position space.
#include "editor/item.hpp"
#include "platform/scene/field_codec.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/component.hpp"

namespace gb {

class CreateTiledGrid final : public Component {
public:
    // The side of the grid object's position on which the grid lies.
    enum class VerticalAlignment { Bottom = 0, Middle = 1, Top = 2 };
    // The edge of the grid that sits on the grid object's position.
    enum class HorizontalAlignment { Left = 0, Middle = 1, Right = 2 };

    // Columns or rows at most: level data with more is refused at load.
    static constexpr int kMaxTilesPerAxis = 1000;

    // Configured in the level data.
    TemplateRef c_BaseTilePrefab;
    float c_BaseTileWidth = 0;   // W: cell width and spacing
    float c_BaseTileHeight = 0;  // H: cell height and spacing
    VerticalAlignment c_VerticalTileAlignment = VerticalAlignment::Bottom;
    HorizontalAlignment c_HorizontalTileAlignment = HorizontalAlignment::Left;
    int AmountOfTilesOnXAxis = 0;  // NX, columns
    int AmountOfTilesOnYAxis = 0;  // NY, rows
    int PlayerPositionX = 0;       // core tile column, 0 = leftmost
    int PlayerPositionY = 0;       // core tile row, 0 = lowest
    RecordRef<Item> PlayerItem;
    TemplateRef c_DraggableSpritePrefab;
    TemplateRef c_SecondarySpritePrefab;
    // Runtime: the centre of cell (0, 0), world units.
    float m_StartXPosition = 0;
    float m_StartYPosition = 0;

    void Start() override;

    // Computes the start position and creates every cell. Runs once per level; a second call
    // adds a second set of tiles.
    void CreateTileGrid();

private:
    void CreateBaseTile(float x, float y);
    void CreatePlayerTile();
};

}  // namespace gb

GB_ENUM_NAMES(gb::CreateTiledGrid::VerticalAlignment, "Bottom", "Middle", "Top");
GB_ENUM_NAMES(gb::CreateTiledGrid::HorizontalAlignment, "Left", "Middle", "Right");
