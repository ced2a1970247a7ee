#pragma once
// InventoryItemManagement: the inventory of the build phase. On the first frame it creates the
// level's pre-built sections and lays out the row of stacks: a tile per stack, a quantity badge
// on each, and on every stack that still holds parts one waiting sprite to drag onto the grid.
// It keeps the stack quantities as parts are taken and returned, and the grid list: the part
// sprites lying on the grid, the core sprite first. It shares its object with the build grid;
// the sprites and the stack row are children of that object, the badges of its parent.
#include <vector>

#include "editor/inventory_item.hpp"
#include "editor/item.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

class InventoryItemManagement final : public Component {
public:
    // The one inventory of the level, set on creation; a reloaded scene replaces it.
    static Ref<InventoryItemManagement> Instance;
    // The inventory, or null with an error naming the asker when the level has none.
    static InventoryItemManagement* Find(const Component& asker);

    // Configured in the level data; the first three are replaced on creation by the working
    // copy of the level's preset (SetInventory).
    std::vector<InventoryItem> Items;
    std::vector<TemplateRef> m_StartingObjects;
    std::vector<Vec3> m_StartingObjectPositions;
    TemplateRef c_BaseTilePrefab;  // the stack tile
    TemplateRef c_QuanityIcon;     // the quantity badge; a TextLabel in it shows the number
    float c_BaseTileWidth = 0;     // stack spacing, and the grid's cell width for the assembly
    float c_BaseTileHeight = 0;
    Ref<SceneObject> positionMarker;  // world x: the row's centre; world y: its height
    TemplateRef c_DraggableSpritePrefab;
    TemplateRef c_SecondarySpritePrefab;
    // Runtime. The four per-stack arrays are parallel to Items, sized on the first frame.
    std::vector<Ref<SceneObject>> m_DifferentTiles;
    std::vector<int> m_DifferentTileQuanitys;  // sized, never read
    std::vector<Ref<SceneObject>> m_DifferentTilesQuanityIcons;
    std::vector<Ref<SceneObject>> m_DifferentSprites;  // each stack's waiting sprite, or none
    Ref<SceneObject> m_Holder;
    Ref<SceneObject> m_IconHolder;  // never set
    std::vector<Ref<SceneObject>> m_ItemsOnGrid;  // the grid list; never holds a sprite twice
    std::vector<Ref<SceneObject>> m_AlreadyBuiltSections;

    void Awake() override;
    void Start() override;

    void SetInventory(const std::vector<InventoryItem>& items, const std::vector<TemplateRef>& startingObjects,
                      const std::vector<Vec3>& startingPositions);
    // A copy of the grid list, in list order.
    std::vector<Ref<SceneObject>> GetItemsOnGrid() const { return m_ItemsOnGrid; }
    // The pre-built sections themselves; empty before the first frame.
    const std::vector<Ref<SceneObject>>& GetPrebuiltSections() const { return m_AlreadyBuiltSections; }
    float GetTileWidth() const { return c_BaseTileWidth; }
    // At least one part lies on the grid besides the core sprite.
    bool AreItemsOnGrid() const { return m_ItemsOnGrid.size() > 1; }

    void ItemRemovedFromStack(RecordRef<Item> theItem);
    void AddItemBackToStack(RecordRef<Item> theItem);
    void ItemPickedUp();
    void ItemDropped();
    void AddItemToGrid(Ref<SceneObject> sprite);
    void RemoveItemFromGrid(Ref<SceneObject> sprite);

private:
    void GenerateDraggableItems();
    void GeneratePreBuildObjects();
    void InitializeTiles(float m_StartXPosition, int i, SceneObject& currentItemsDisplay);
    void AddItemsToBaseTiles();
    void UpdateItemQuanitysOnIcons();
    void CreateAndDisplayDraggableTile(SpriteRef spriteImage, int index, RecordRef<Item> theItem);
    void SetGridSpritesBlockPointer(bool blocks);
    // A waiting sprite forgotten by a stack that was not the one taken (the same part listed in
    // two stacks) would lie on as a second, untracked copy: it goes.
    void RemoveUntakenWaitingSprite(const Ref<SceneObject>& sprite);
};

}  // namespace gb
