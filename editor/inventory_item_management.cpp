#include "editor/inventory_item_management.hpp"

#include <algorithm>
#include <string>

#include "editor/create_tiled_grid.hpp"
#include "editor/drag_drop.hpp"
#include "editor/element_follower.hpp"
#include "editor/sprite_data.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_image.hpp"

namespace gb {

Ref<InventoryItemManagement> InventoryItemManagement::Instance;

GB_REGISTER_COMPONENT(InventoryItemManagement) {
    cls.Field("Items", &InventoryItemManagement::Items);
    cls.Field("m_StartingObjects", &InventoryItemManagement::m_StartingObjects);
    cls.Field("m_StartingObjectPositions", &InventoryItemManagement::m_StartingObjectPositions);
    cls.Field("c_BaseTilePrefab", &InventoryItemManagement::c_BaseTilePrefab);
    cls.Field("c_QuanityIcon", &InventoryItemManagement::c_QuanityIcon);
    cls.Field("c_BaseTileWidth", &InventoryItemManagement::c_BaseTileWidth);
    cls.Field("c_BaseTileHeight", &InventoryItemManagement::c_BaseTileHeight);
    cls.Field("positionMarker", &InventoryItemManagement::positionMarker);
    cls.Field("c_DraggableSpritePrefab", &InventoryItemManagement::c_DraggableSpritePrefab);
    cls.Field("c_SecondarySpritePrefab", &InventoryItemManagement::c_SecondarySpritePrefab);
    cls.Field("m_DifferentTiles", &InventoryItemManagement::m_DifferentTiles, FieldRole::Runtime);
    cls.Field("m_DifferentTileQuanitys", &InventoryItemManagement::m_DifferentTileQuanitys, FieldRole::Runtime);
    cls.Field("m_DifferentTilesQuanityIcons", &InventoryItemManagement::m_DifferentTilesQuanityIcons,
              FieldRole::Runtime);
    cls.Field("m_DifferentSprites", &InventoryItemManagement::m_DifferentSprites, FieldRole::Runtime);
    cls.Field("m_Holder", &InventoryItemManagement::m_Holder, FieldRole::Runtime);
    cls.Field("m_IconHolder", &InventoryItemManagement::m_IconHolder, FieldRole::Runtime);
    cls.Field("m_ItemsOnGrid", &InventoryItemManagement::m_ItemsOnGrid, FieldRole::Runtime);
    cls.Field("m_AlreadyBuiltSections", &InventoryItemManagement::m_AlreadyBuiltSections, FieldRole::Runtime);
    cls.Operation("ItemPickedUp", &InventoryItemManagement::ItemPickedUp);
    cls.Operation("ItemDropped", &InventoryItemManagement::ItemDropped);
    cls.Operation("AddItemToGrid", &InventoryItemManagement::AddItemToGrid);
    cls.Operation("RemoveItemFromGrid", &InventoryItemManagement::RemoveItemFromGrid);
}

namespace {
constexpr const char* kWho = "InventoryItemManagement: ";

// The world z of a template's own root position: where its instances are meant to lie in depth.
float TemplateDepth(const TemplateRef& tmpl) { return (*tmpl).objects.front().position.z; }

void SetBadgeText(SceneObject& badge, int quantity) {
    if (TextLabel* label = badge.GetComponentInChildren<TextLabel>(true)) label->text = std::to_string(quantity);
}
}  // namespace

InventoryItemManagement* InventoryItemManagement::Find(const Component& asker) {
    if (InventoryItemManagement* inventory = Instance.Get()) return inventory;
    asker.GetLog().Error(asker.Class().name + " on " + asker.Object().Path() +
                         ": the level has no InventoryItemManagement");
    return nullptr;
}

void InventoryItemManagement::Awake() { Instance = *this; }

void InventoryItemManagement::Start() {
    // 1. Pre-built sections, then the row of stacks.
    GenerateDraggableItems();
    // 2. An empty holder at the scene root.
    m_Holder = GetScene().CreateObject("ItemHolder");
    // 3. The pre-built lists must pair up.
    if (m_StartingObjects.size() != m_StartingObjectPositions.size())
        GetLog().Error("Each pre-built object must have both a position and object prefab");
}

void InventoryItemManagement::SetInventory(const std::vector<InventoryItem>& items,
                                           const std::vector<TemplateRef>& startingObjects,
                                           const std::vector<Vec3>& startingPositions) {
    Items = items;
    m_StartingObjects = startingObjects;
    m_StartingObjectPositions = startingPositions;
}

// --- First frame ------------------------------------------------------------------------------

void InventoryItemManagement::GenerateDraggableItems() {
    // 1. The pre-built sections.
    GeneratePreBuildObjects();
    // 2. The per-stack arrays, one entry per stack, never resized.
    const size_t n = Items.size();
    m_DifferentTileQuanitys.assign(n, 0);
    m_DifferentTiles.assign(n, {});
    m_DifferentSprites.assign(n, {});
    m_DifferentTilesQuanityIcons.assign(n, {});
    for (size_t i = 0; i < n; ++i)
        if (!Items[i].DisplayItem) GetLog().Error(std::string(kWho) + "stack " + std::to_string(i) + " names no part");
    if (n > 0 && !(c_BaseTilePrefab && c_QuanityIcon && c_DraggableSpritePrefab))
        GetLog().Error(std::string(kWho) + "c_BaseTilePrefab, c_QuanityIcon and c_DraggableSpritePrefab must all be "
                                           "set; stacks without them are not shown");
    // 3. The row is centred on the marker: its left edge is the midpoint of mx and mx - W*N.
    const SceneObject& marker = positionMarker ? *positionMarker : Object();
    if (!positionMarker)
        GetLog().Error(std::string(kWho) + "positionMarker is not set; the row is centred on " + Object().Path());
    const float w = c_BaseTileWidth;
    const float mx = marker.Position().x;
    const float left = (mx + (mx - w * static_cast<float>(n))) * 0.5f;
    // 4. The display object that holds the stack tiles.
    SceneObject& display = GetScene().CreateObject("StartingItemsDisplay", &Object());
    // 5. One tile per stack, left to right.
    for (size_t i = 0; i < n; ++i) InitializeTiles(left + w * 0.5f, static_cast<int>(i), display);
    // 6. Badges, then quantities and waiting sprites.
    AddItemsToBaseTiles();
}

void InventoryItemManagement::GeneratePreBuildObjects() {
    // A template without a position (or a position without a template) has nowhere to stand and
    // is not created; the error about the unpaired lists follows once the stacks exist. The list
    // holds only sections that were created, so every entry names a live section.
    const size_t pairs = std::min(m_StartingObjects.size(), m_StartingObjectPositions.size());
    m_AlreadyBuiltSections.clear();
    m_AlreadyBuiltSections.reserve(pairs);
    for (size_t j = 0; j < pairs; ++j) {
        const TemplateRef& tmpl = m_StartingObjects[j];
        if (!tmpl) {
            GetLog().Error(std::string(kWho) + "pre-built object " + std::to_string(j) + " has no template");
            continue;
        }
        const Quat ownRotation = (*tmpl).objects.front().rotation;
        m_AlreadyBuiltSections.push_back(GetScene().Instantiate(*tmpl, m_StartingObjectPositions[j], ownRotation));
    }
}

void InventoryItemManagement::InitializeTiles(float m_StartXPosition, int i, SceneObject& currentItemsDisplay) {
    if (!c_BaseTilePrefab) return;
    const float my = (positionMarker ? *positionMarker : Object()).Position().y;
    const Vec3 at{m_StartXPosition + c_BaseTileWidth * static_cast<float>(i), my, 0};
    SceneObject& tile = GetScene().Instantiate(*c_BaseTilePrefab, at, kIdentityQuat);
    tile.SetParent(&currentItemsDisplay);
    m_DifferentTiles[static_cast<size_t>(i)] = tile;
}

void InventoryItemManagement::AddItemsToBaseTiles() {
    for (size_t i = 0; i < m_DifferentTiles.size(); ++i) {
        const SceneObject* tile = m_DifferentTiles[i].Get();
        if (!tile || !c_QuanityIcon) continue;
        // The top-left corner of the stack's tile, drawn above the grid, the stacks and the sprites.
        const Vec3 corner = tile->Position() + Vec3{-c_BaseTileWidth * 0.5f, c_BaseTileHeight * 0.5f, 0};
        SceneObject& badge = GetScene().Instantiate(*c_QuanityIcon, {corner.x, corner.y, 0}, kIdentityQuat);
        badge.SetParent(Object().Parent());
        badge.SetAsLastSibling();
        m_DifferentTilesQuanityIcons[i] = badge;
    }
    UpdateItemQuanitysOnIcons();
}

// --- Stacks -----------------------------------------------------------------------------------

void InventoryItemManagement::UpdateItemQuanitysOnIcons() {
    const size_t n = std::min(m_DifferentTiles.size(), Items.size());
    for (size_t i = 0; i < n; ++i) {
        const InventoryItem& stack = Items[i];
        const int q = stack.ItemQuanity;
        SceneObject* badge = m_DifferentTilesQuanityIcons[i].Get();
        // 1. Two or more: the number shows.
        if (q >= 2 && badge) {
            badge->SetActive(true);
            SetBadgeText(*badge, q);
        }
        // 2. Parts left and no waiting sprite: put one out.
        if (q >= 1 && !m_DifferentSprites[i] && stack.DisplayItem)
            CreateAndDisplayDraggableTile(stack.DisplayItem->SpriteIcon, static_cast<int>(i), stack.DisplayItem);
        // 3. One or none: no number.
        if (q <= 1 && badge) badge->SetActive(false);
    }
}

void InventoryItemManagement::CreateAndDisplayDraggableTile(SpriteRef spriteImage, int index, RecordRef<Item> theItem) {
    const SceneObject* tile = m_DifferentTiles[static_cast<size_t>(index)].Get();
    if (!tile || !c_DraggableSpritePrefab) return;
    // 1. On the stack's tile, at the sprite template's own depth.
    const Vec3 p{tile->Position().x, tile->Position().y, TemplateDepth(c_DraggableSpritePrefab)};
    // 2. The part sprite.
    SceneObject& sprite = GetScene().Instantiate(*c_DraggableSpritePrefab, p, kIdentityQuat);
    // 3. Its overlay first, so that it comes before the sprite among the siblings.
    if (theItem->SecondaryOverlayIcon) {
        if (c_SecondarySpritePrefab) {
            SceneObject& overlay = GetScene().Instantiate(*c_SecondarySpritePrefab, p, kIdentityQuat);
            overlay.SetParent(&Object());
            if (auto* follower = overlay.GetComponent<ElementFollower>()) follower->target = sprite;
            if (auto* image = overlay.GetComponent<UiImage>()) image->sprite = theItem->SecondaryOverlayIcon;
        } else {
            GetLog().Error(std::string(kWho) + "c_SecondarySpritePrefab is not set; the overlay of item:" +
                           theItem->recordId + " is not shown");
        }
    }
    // 4. The sprite itself, a new instance waiting on its stack.
    sprite.SetParent(&Object());
    if (auto* image = sprite.GetComponent<UiImage>()) image->sprite = spriteImage;
    if (auto* data = sprite.GetComponent<SpriteData>()) data->item = theItem;
    m_DifferentSprites[static_cast<size_t>(index)] = sprite;
}

void InventoryItemManagement::ItemRemovedFromStack(RecordRef<Item> theItem) {
    if (!theItem) return;  // a sprite that shows no part takes nothing from any stack
    for (size_t i = 0; i < Items.size() && i < m_DifferentSprites.size(); ++i) {
        if (Items[i].DisplayItem != theItem) continue;
        --Items[i].ItemQuanity;
        // The stack forgets its waiting sprite; the taken one lives on as the dragged part.
        const Ref<SceneObject> waiting = m_DifferentSprites[i];
        m_DifferentSprites[i].Reset();
        RemoveUntakenWaitingSprite(waiting);
    }
    UpdateItemQuanitysOnIcons();
}

void InventoryItemManagement::RemoveUntakenWaitingSprite(const Ref<SceneObject>& sprite) {
    if (!sprite) return;
    const DragDrop* drag = sprite->GetComponent<DragDrop>();
    if (drag && drag->m_CurrentlyLifting) return;
    GetScene().Destroy(*sprite);
}

void InventoryItemManagement::AddItemBackToStack(RecordRef<Item> theItem) {
    if (!theItem) return;
    for (InventoryItem& stack : Items)
        if (stack.DisplayItem == theItem) ++stack.ItemQuanity;
    UpdateItemQuanitysOnIcons();
}

// --- Grid list --------------------------------------------------------------------------------

void InventoryItemManagement::SetGridSpritesBlockPointer(bool blocks) {
    for (const Ref<SceneObject>& sprite : m_ItemsOnGrid)
        if (sprite)
            if (FadeGroup* group = sprite->GetComponent<FadeGroup>()) group->blocksRaycasts = blocks;
}

void InventoryItemManagement::ItemPickedUp() { SetGridSpritesBlockPointer(false); }

void InventoryItemManagement::ItemDropped() { SetGridSpritesBlockPointer(true); }

void InventoryItemManagement::AddItemToGrid(Ref<SceneObject> sprite) {
    if (!sprite) return;
    if (std::find(m_ItemsOnGrid.begin(), m_ItemsOnGrid.end(), sprite) == m_ItemsOnGrid.end())
        m_ItemsOnGrid.push_back(sprite);
}

void InventoryItemManagement::RemoveItemFromGrid(Ref<SceneObject> sprite) { std::erase(m_ItemsOnGrid, sprite); }

}  // namespace gb
