#pragma once
// DragDrop: on every part sprite; carries it with the pointer from a stack or a tile to wherever
// it is released. A sprite waits on its stack (m_NewInstance), is dragged, or lies on a slot.
// The first drag takes it from its stack; a release where no slot takes it sends it back to the
// stack and destroys it. The sprite moves in world space through the main camera's screen-to-world
// mapping, since the grid canvas lies in the scene in front of the build camera.
#include "platform/math/math_types.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/fade_group.hpp"

namespace gb {

class ItemSlot;

class DragDrop final : public Component {
public:
    // Configured in the level data.
    float c_AlphaOnDrag = 0.6f;
    // Runtime.
    bool m_droppedOnSlot = false;    // set by the slot that takes the drop, read at the drag end
    Ref<SceneObject> rectTransform;  // the object carrying the sprite's own rect
    Ref<FadeGroup> theCanvasGroup;
    Ref<Canvas> parentCanvas;  // the outermost canvas above the sprite
    float m_CanvasScale = 0;
    float m_DefaultAlpha = 0;   // restored at the drag end
    bool m_NewInstance = true;  // never dragged: still the waiting sprite of its stack
    bool m_CurrentlyLifting = false;
    Ref<ItemSlot> m_PreviousSlot;  // the slot the sprite last landed on
    Vec3 m_MouseOffset{0, 0, 0};   // sprite minus pointer world point at the drag begin, z = 0
    Ref<Camera> m_MainCamera;

    void Start() override;
    // Taken so that the press belongs to the sprite; nothing is done with it.
    void OnPointerDown(PointerEvent& event) override;
    void OnBeginDrag(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnEndDrag(PointerEvent& event) override;

    void SetItemSlot(ItemSlot& theSlot);

private:
    // The main camera's world point under the pointer's current screen position, at depth 0.
    Vec3 PointerWorldPoint() const;
};

}  // namespace gb
