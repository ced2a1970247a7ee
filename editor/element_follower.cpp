#include "editor/element_follower.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"

namespace gb {

GB_REGISTER_COMPONENT(ElementFollower) {
    cls.Field("target", &ElementFollower::target);
    cls.Field("m_AlreadyApplied", &ElementFollower::m_AlreadyApplied, FieldRole::Runtime);
}

void ElementFollower::Update() {
    if (SceneObject* followed = target.Get()) {
        Object().SetPosition(followed->Position());
        m_AlreadyApplied = true;
        PlaceJustBefore(*followed);
    }
    // An overlay that never had a target is left alone.
    if (m_AlreadyApplied && !target) GetScene().Destroy(Object());
}

void ElementFollower::PlaceJustBefore(const SceneObject& followed) {
    // The target's index minus one, counted as if this overlay were already out of the list: an
    // overlay standing after its target goes to the target's own index, which pushes the target
    // one on, so either way the overlay ends right before it.
    int index = followed.SiblingIndex();
    if (Object().SiblingIndex() < index) --index;
    Object().SetSiblingIndex(index);
}

}  // namespace gb
