/*
 * Combines the fade groups along an object's ancestors into one state, walking upwards; the order
 * does not matter, since Include only multiplies and ands. Two groups of alpha 0.5 give 0.25.
 */
#include "platform/ui/fade_group.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

GB_REGISTER_COMPONENT(FadeGroup) {
    cls.Field("alpha", &FadeGroup::alpha);
    cls.Field("interactable", &FadeGroup::interactable);
    cls.Field("blocksRaycasts", &FadeGroup::blocksRaycasts);
}

void FadeState::IncludeObject(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (&c->Class() == &ClassOf<FadeGroup>() && c->Enabled()) Include(static_cast<const FadeGroup&>(*c));
}

FadeState EffectiveFade(const SceneObject& object) {
    FadeState state;
    for (const SceneObject* o = &object; o; o = o->Parent()) state.IncludeObject(*o);
    return state;
}

}  // namespace gb
