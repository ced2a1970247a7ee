#include "driving/wheel_controller.hpp"

#include "driving/on_wheels.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

GB_REGISTER_COMPONENT(WheelController) {
    cls.Field("m_rb", &WheelController::m_rb, FieldRole::Runtime);
    cls.Field("m_OnWheelScripts", &WheelController::m_OnWheelScripts, FieldRole::Runtime);
    cls.Field("m_Wheels", &WheelController::m_Wheels, FieldRole::Runtime);
}

void WheelController::Start() {
    m_rb = Object().GetComponent<PhysicsBody>();
    GatherWheels(Object(), m_OnWheelScripts, m_Wheels);
}

// The list is gathered once: a destroyed wheel is skipped, and a wheel that fell off with its
// section but still exists keeps turning with this vehicle's speed.
void WheelController::Update() {
    if (!m_rb) return;
    const float degrees = m_rb->velocity.Get().x;
    const Quat turn = QuatFromEuler({0, 0, degrees});
    for (const auto& wheel : m_Wheels)
        if (wheel) wheel->SetLocalRotation(wheel->LocalRotation() * turn);
}

}  // namespace gb
