/*
 * Collects the wheel markers under a root into two parallel lists.
 */
#include "driving/on_wheels.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

GB_REGISTER_COMPONENT(OnWheels) {}

void GatherWheels(const SceneObject& root, std::vector<Ref<OnWheels>>& markers, std::vector<Ref<SceneObject>>& wheels) {
    // Clearing first lets a repeated call replace the old entries instead of adding to them.
    markers.clear();
    wheels.clear();
    for (OnWheels* marker : root.GetComponentsInChildren<OnWheels>()) {
        markers.emplace_back(marker);
        wheels.emplace_back(marker->Object());
    }
}

}  // namespace gb
