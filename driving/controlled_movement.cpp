#include "driving/controlled_movement.hpp"

#include <glm/geometric.hpp>

#include "driving/on_wheels.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/input.hpp"
#include "util/quillmark_utilities.hpp"

namespace gb {

GB_REGISTER_COMPONENT(ControlledMovement) {
    cls.Field("c_ForwardForce", &ControlledMovement::c_ForwardForce);
    cls.Field("c_UsingTouchInputControl", &ControlledMovement::c_UsingTouchInputControl);
    cls.Field("c_DeadzonePercentage", &ControlledMovement::c_DeadzonePercentage);
    cls.Field("m_PointerDownPosition", &ControlledMovement::m_PointerDownPosition, FieldRole::Runtime);
    cls.Field("m_DeadzoneInPixels", &ControlledMovement::m_DeadzoneInPixels, FieldRole::Runtime);
    cls.Field("m_rb", &ControlledMovement::m_rb, FieldRole::Runtime);
    cls.Field("m_OnWheelScripts", &ControlledMovement::m_OnWheelScripts, FieldRole::Runtime);
    cls.Field("m_Wheels", &ControlledMovement::m_Wheels, FieldRole::Runtime);
    cls.Operation("GetWheels", &ControlledMovement::GetWheels);
}

namespace {
constexpr float kGetWheelsDelay = 1.0f / 15;
}  // namespace

void ControlledMovement::Start() {
    m_DeadzoneInPixels = c_DeadzonePercentage / 100 * static_cast<float>(GetInput().ScreenWidth());
    Invoke("GetWheels", kGetWheelsDelay);
    m_rb = Object().GetComponent<PhysicsBody>();
}

void ControlledMovement::GetWheels() { GatherWheels(Object(), m_OnWheelScripts, m_Wheels); }

void ControlledMovement::Update() {
    const Input& input = GetInput();
    // Without a press there is nothing to do; the test below hit-tests the whole UI.
    if (!c_UsingTouchInputControl || (!input.PointerDown() && !input.PointerHeld())) return;
    // Frames with the pointer over the UI are ignored whole, the press included, so that a tap
    // on a button never becomes a step point.
    if (Quillmark::Utilities::IsPointerOverUIObject()) return;
    const Vec3 pointer{input.PointerPosition(), 0};
    if (input.PointerDown()) m_PointerDownPosition = pointer;
    if (!input.PointerHeld()) return;
    if (glm::distance(pointer, m_PointerDownPosition) <= m_DeadzoneInPixels) return;
    // However far the pointer went this frame, it is one push; a drag straight up or down counts
    // as backwards.
    Push(pointer.x > m_PointerDownPosition.x ? 1.0f : -1.0f);
    m_PointerDownPosition = pointer;
}

void ControlledMovement::Push(float direction) {
    if (m_rb) m_rb->AddForce({direction * c_ForwardForce, 0, 0}, ForceMode::Force);
    if (!GameManager::Instance) return;
    if (direction > 0) GameManager::Instance->PlayerMovedForward();
    else GameManager::Instance->PlayerMovedBackwards();
}

}  // namespace gb
