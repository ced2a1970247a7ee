/*
 * Finds a weapon's button by a linear search over the sprites already seen; failing that, it
 * instantiates one under the panel, fills it in and records it for later requests.
 */
#include "combat/fire_manager.hpp"

#include <algorithm>

#include "combat/on_weapon_button.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

Ref<FireManager> FireManager::Instance;

GB_REGISTER_COMPONENT(FireManager) {
    cls.Field("c_PanelButtonHolder", &FireManager::c_PanelButtonHolder);
    cls.Field("c_WeaponButtonPrefab", &FireManager::c_WeaponButtonPrefab);
    cls.Field("m_weaponButtons", &FireManager::m_weaponButtons, FieldRole::Runtime);
}

void FireManager::Awake() { Instance = *this; }

OnWeaponButton* FireManager::AddWeaponObject(SpriteRef weaponSprite, SpriteRef overlay, float coolDownTime) {
    const auto known = std::find(m_weaponSprites.begin(), m_weaponSprites.end(), weaponSprite);
    // The two vectors share their indices: a sprite found at position 2 belongs to the button at
    // position 2.
    if (known != m_weaponSprites.end()) return m_weaponButtons[known - m_weaponSprites.begin()].Get();
    if (!c_PanelButtonHolder || !c_WeaponButtonPrefab) return nullptr;
    SceneObject& made = GetScene().Instantiate(*c_WeaponButtonPrefab, c_PanelButtonHolder.Get());
    OnWeaponButton* button = made.GetComponent<OnWeaponButton>();
    if (!button) return nullptr;
    button->SetData(weaponSprite, overlay, coolDownTime);
    // Both vectors grow together; an entry added to one alone would make the lookup above return
    // another sprite's button.
    m_weaponButtons.emplace_back(*button);
    m_weaponSprites.push_back(weaponSprite);
    return button;
}

}  // namespace gb
