#pragma once
// FireManager: the fight screen's panel of weapon buttons, reachable through its Instance. A
// weapon asks it for a button by picture; weapons sharing a picture share one button, and
// buttons live until the scene is reloaded.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class OnWeaponButton;

class FireManager final : public Component {
public:
    static Ref<FireManager> Instance;
    // Configured in the level data.
    Ref<SceneObject> c_PanelButtonHolder;
    TemplateRef c_WeaponButtonPrefab;  // an OnWeaponButton and a UiImage on its root, the overlay UiImage on its first child
    // Runtime: one picture per button, in creation order.
    std::vector<Ref<OnWeaponButton>> m_weaponButtons;
    std::vector<SpriteRef> m_weaponSprites;

    void Awake() override;

    // The button for `weaponSprite`, made on its first request; a later request's overlay and
    // cooldown are ignored. Null when the panel or its template is missing.
    OnWeaponButton* AddWeaponObject(SpriteRef weaponSprite, SpriteRef overlay, float coolDownTime);
};

}  // namespace gb
