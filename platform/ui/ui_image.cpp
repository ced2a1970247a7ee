#include "platform/ui/ui_image.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_COMPONENT(UiImage) {
    cls.Field("sprite", &UiImage::sprite);
    cls.Field("color", &UiImage::color);
    cls.Field("fillAmount", UiImage::FillAmountField());
    cls.Field("fillMethod", &UiImage::fillMethod);
    cls.Field("raycastTarget", &UiImage::raycastTarget);
    cls.Operation("SetFillAmount", &UiImage::SetFillAmount);
}

namespace {
float HeldToUnit(float amount) { return std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }
}  // namespace

// Level data may give any number; the image holds it to 0..1 from its creation on (the getter
// already does before then, on an object that has not woken yet).
void UiImage::Awake() { SetFillAmount(m_fillAmount); }

float UiImage::FillAmount() const { return HeldToUnit(m_fillAmount); }

void UiImage::SetFillAmount(float amount) { m_fillAmount = HeldToUnit(amount); }

}  // namespace gb
