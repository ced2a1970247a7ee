#pragma once
// VisualHealthSubtract: a vehicle's damage display. It sits on a section or on an ancestor of the
// sections and serves every section below it, showing one floating number at a time above its
// own object; a request while a number is on screen is dropped, not queued.
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class VisualHealthSubtract final : public Component {
public:
    // Configured in the level data.
    TemplateRef c_TextAnimationPrefab;  // one number; holds a text element and animates itself
    float c_AnimationLength = 0;        // seconds a number lives
    float c_TextHeightOffset = 0;       // world units above the display's object
    // Runtime.
    bool m_CanShowText = true;

    void ShowDamageTextAbovePlayer(int damageValue);

private:
    FrameRoutine DestroyText(Ref<SceneObject> textObject);
};

}  // namespace gb
