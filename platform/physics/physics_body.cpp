/*
 * Connects a body's fields and calls to the simulation. Field writes and queued forces stay in the
 * component, and the world, if there is one, is told that they wait. Reads of the centre of mass
 * and sleep state go straight to the Bullet body, but only while its record is in the world;
 * otherwise they fall back to the object's position or to false.
 */
#include "platform/physics/physics_body.hpp"

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/reported_field_codec.hpp"
#include "platform/physics/world_impl.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

// Three booleans for the x, y and z axes: [false, false, true].
template <>
struct FieldCodec<glm::bvec3> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, glm::bvec3& out, LoadContext& ctx) {
        if (!v.is_array() || v.size() != 3) {
            ctx.Error("expected three booleans [x, y, z], got " + codec::Describe(v));
            return;
        }
        // Elements load into a copy, so `out` is assigned once, after all three.
        glm::bvec3 axes = out;
        for (glm::length_t i = 0; i < 3; ++i) {
            PathScope at(ctx, static_cast<size_t>(i));
            FieldCodec<bool>::Load(v[static_cast<size_t>(i)], axes[i], ctx);
        }
        out = axes;
    }
    static Json Dump(const glm::bvec3& v) { return Json::array({v.x, v.y, v.z}); }
};

GB_REGISTER_COMPONENT(PhysicsBody) {
    cls.Field("mass", &PhysicsBody::mass);
    cls.Field("isKinematic", &PhysicsBody::isKinematic);
    cls.Field("useGravity", &PhysicsBody::useGravity);
    cls.Field("drag", &PhysicsBody::drag);
    cls.Field("angularDrag", &PhysicsBody::angularDrag);
    cls.Field("freezePosition", &PhysicsBody::freezePosition);
    cls.Field("freezeRotation", &PhysicsBody::freezeRotation);
    // Configured initial motion, and the live motion in a dump (PhysicsBody's header says how).
    cls.Field("velocity", &PhysicsBody::velocity);
    cls.Field("angularVelocity", &PhysicsBody::angularVelocity);
}

PhysicsBody::~PhysicsBody() {
    if (m_world) m_world->BodyGone(*this);
}

void PhysicsBody::FieldWritten() {
    if (m_world) m_world->BodyFieldsWritten(*this);
}

void PhysicsBody::AddForce(Vec3 force, ForceMode mode) {
    // Each mode keeps its own sum because mass and step time enter differently: for 2 kg and a
    // 0.02 s step, a force of 6 gives 0.06 m/s, an impulse of 6 gives 3 m/s.
    switch (mode) {
        case ForceMode::Force: m_pending.force += force; break;
        case ForceMode::Impulse: m_pending.impulse += force; break;
        case ForceMode::Acceleration: m_pending.acceleration += force; break;
        case ForceMode::VelocityChange: m_pending.velocityChange += force; break;
    }
    m_pending.any = true;
    // Without a world the sums simply stay in `m_pending`.
    if (m_world) m_world->ForcesQueued(*this);
}

void PhysicsBody::AddTorque(Vec3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: m_pending.torque += torque; break;
        case ForceMode::Impulse: m_pending.torqueImpulse += torque; break;
        case ForceMode::Acceleration: m_pending.angularAcceleration += torque; break;
        case ForceMode::VelocityChange: m_pending.angularVelocityChange += torque; break;
    }
    m_pending.any = true;
    if (m_world) m_world->ForcesQueued(*this);
}

Vec3 PhysicsBody::WorldCenterOfMass() const {
    if (m_record && m_record->inWorld) return physics_detail::ToGlm(m_record->rb->getCenterOfMassPosition());
    return Object().Position();
}

Vec3 PhysicsBody::GetPointVelocity(Vec3 worldPoint) const {
    // Spinning at 2 rad/s about z, a point 3 m along x from the centre of mass gains 6 m/s along
    // y.
    return velocity.Get() + glm::cross(angularVelocity.Get(), worldPoint - WorldCenterOfMass());
}

bool PhysicsBody::IsSleeping() const {
    return m_record && m_record->inWorld && m_record->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsBody::SetRotation(Quat rotation) {
    // The order matters: both pointers are tested before use, and the object is turned only when
    // the world has not already done it.
    if (!m_record || !m_world || !m_world->TurnBodyNow(*m_record, rotation)) Object().SetRotation(rotation);
}

void PhysicsBody::WakeUp() {
    // Does nothing for a body outside the simulation.
    if (m_record && m_record->inWorld) m_record->rb->activate();
}

}  // namespace gb
