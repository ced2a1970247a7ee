#pragma once
// UiImage: a picture on a UI rect, tinted by a colour and partly shown by its fill amount. It is a
// pointer target while raycastTarget is set, whatever its alpha.
#include "platform/scene/field_codec.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"

namespace gb {

// How a partly filled image is cut: along x from the left, along y from the bottom, or as a
// clock hand sweeping a quarter, half or whole turn.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class UiImage final : public Component {
public:
    // Configured in the level data.
    SpriteRef sprite;
    Rgba color;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;

    void Awake() override;

    // The share of the picture shown, 0..1. Every value set is held to that range, so a fill
    // drained below 0 stops at 0.
    float FillAmount() const;
    void SetFillAmount(float amount);

    // For the class registration, which reaches fields by member pointer.
    static auto FillAmountField() { return &UiImage::m_fillAmount; }

private:
    float m_fillAmount = 1;  // configured as "fillAmount"
};

}  // namespace gb

GB_ENUM_NAMES(gb::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360");
