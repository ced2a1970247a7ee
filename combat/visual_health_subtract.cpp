/*
 * Shows a damage number above an object and removes it after a set time. ShowDamageTextAbovePlayer
 * and DestroyText share m_CanShowText as a gate. The first closes it when it creates a number, the
 * second opens it when the time is up.
 */
#include "combat/visual_health_subtract.hpp"

#include <string>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/text_label.hpp"

namespace gb {

GB_REGISTER_COMPONENT(VisualHealthSubtract) {
    cls.Field("c_TextAnimationPrefab", &VisualHealthSubtract::c_TextAnimationPrefab);
    cls.Field("c_AnimationLength", &VisualHealthSubtract::c_AnimationLength);
    cls.Field("c_TextHeightOffset", &VisualHealthSubtract::c_TextHeightOffset);
    cls.Field("m_CanShowText", &VisualHealthSubtract::m_CanShowText, FieldRole::Runtime);
    cls.Operation("ShowDamageTextAbovePlayer", &VisualHealthSubtract::ShowDamageTextAbovePlayer);
}

namespace {
constexpr float kTowardsCamera = 2;  // numbers stand 2 units further along z than the display
}  // namespace

void VisualHealthSubtract::ShowDamageTextAbovePlayer(int damageValue) {
    if (!m_CanShowText) return;
    GetLog().Info("Show visual text");
    // A display without a number template has nothing to show, and stays ready.
    if (!c_TextAnimationPrefab) return;
    // Closed only after both early returns, because nothing else in the class but DestroyText,
    // started below, opens it again.
    m_CanShowText = false;
    // Worked out once: nothing here moves the number along with the object afterwards.
    const Vec3 at = Object().Position() + Vec3{0, c_TextHeightOffset, kTowardsCamera};
    SceneObject& number = GetScene().Instantiate(*c_TextAnimationPrefab, at, kIdentityQuat);
    if (auto* text = number.GetComponentInChildren<TextLabel>(true)) text->text = "-" + std::to_string(damageValue);
    StartRoutine(DestroyText(Ref<SceneObject>(number)));
}

FrameRoutine VisualHealthSubtract::DestroyText(Ref<SceneObject> textObject) {
    co_await WaitSeconds{c_AnimationLength};
    // The number may already be gone; the gate must open even then, or no further number would
    // show.
    if (textObject) GetScene().Destroy(*textObject);
    m_CanShowText = true;
}

}  // namespace gb
