#pragma once
// ItemSlot: on every grid tile; receives the part sprites dropped on it. A slot holds at most one
// part: a part dropped on an occupied slot sends the one lying there back to its stack. The core
// tile's slot is disabled, so nothing is ever dropped there.
#include "editor/item.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class ItemSlot final : public Component {
public:
    // The part lying on this tile; none when the tile is empty.
    RecordRef<Item> theItem;
    // When true, only dragged objects tagged "SlotItem" are taken.
    bool c_UseValidation = true;
    // Runtime: the part sprite lying on this tile.
    Ref<SceneObject> m_CurrentSlot;

    void OnDrop(PointerEvent& event) override;

    void ClearCurrentSlot();

private:
    bool Accepts(const SceneObject& dragged) const;
};

}  // namespace gb
