#pragma once
// ElementFollower: on an overlay sprite, the second picture some parts show. Every frame it
// takes its target's world position and the place just before it among their parent's
// children, so it is drawn immediately beneath the part sprite. Once its target is gone (the
// part went back to its stack or was displaced) it removes itself, on its next frame.
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class ElementFollower final : public Component {
public:
    // Set by whoever creates the overlay.
    Ref<SceneObject> target;
    // Runtime: the target has been followed at least once.
    bool m_AlreadyApplied = false;

    void Update() override;

private:
    void PlaceJustBefore(const SceneObject& followed);
};

}  // namespace gb
