#pragma once
// FightButton: shows the fight control of the build phase only while a part lies on the grid
// besides the core sprite, so the vehicle is never assembled from the core alone. The control is
// an ordinary button of the level data; this only shows and hides it, anew every frame after all
// per-frame work, so it follows the drags of the frame.
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class FightButton final : public Component {
public:
    // Configured in the level data.
    Ref<SceneObject> c_FightButton;
    // Runtime: the gate for showing the control; nothing clears it.
    bool m_isPlaying = true;

    void LateUpdate() override;
};

}  // namespace gb
