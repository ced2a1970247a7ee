#pragma once
// SpriteData: on every part sprite, the part it shows. Whoever creates the sprite sets `item`;
// the vehicle assembly reads it from every sprite on the grid.
#include "editor/item.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class SpriteData final : public Component {
public:
    RecordRef<Item> item;
    // Configured; nothing reads it.
    Ref<SceneObject> actualObject;

    // The sprite was taken from its stack: the stack gives up one part.
    void ItemPickedUp();
};

}  // namespace gb
