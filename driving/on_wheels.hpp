#pragma once
// OnWheels: marks a wheel inside a part template. The driving and the wheel spin gather these
// markers among a vehicle's descendants and turn their objects with the vehicle's speed.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class OnWheels final : public Component {};

// Every wheel marker on `root` and its active descendants, depth first, and the marked objects in
// the same order.
void GatherWheels(const SceneObject& root, std::vector<Ref<OnWheels>>& markers, std::vector<Ref<SceneObject>>& wheels);

}  // namespace gb
