/*
 * Ties a collider to the physics world holding it: field writes and destruction are reported
 * there, and without a world both go unreported.
 */
#include "platform/physics/collider.hpp"

#include "platform/physics/world_impl.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

Collider::~Collider() {
    if (m_world) m_world->ColliderGone(*this);
}

void Collider::FieldWritten() {
    if (m_world) m_world->ColliderChanged(*this);
}

int Collider::Layer() const { return Object().layer; }

PhysicsBody* Collider::AttachedBody() const {
    // A static collider's record has no body.
    if (!m_record || m_record->placement == physics_detail::Placement::None || !m_record->body) return nullptr;
    return m_record->body->body;
}

}  // namespace gb
