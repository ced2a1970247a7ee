#pragma once
// PhysicsBody: a rigid body. Its shape is the compound of the colliders on its object and on the
// descendants that have no nearer body of their own; its centre of mass and inertia follow those
// colliders (uniform density), its mass is the `mass` field. The body moves its object: after
// every physics step a dynamic body writes its pose into its object's transform; a kinematic one
// follows the transform instead. Moving a dynamic body's object in code teleports the body.
//
// Every field may be written at any time; the change takes effect before the next physics step
// (or the next query). `velocity` and `angularVelocity` are one value each: the initial motion
// read from the level data until the body first steps, then the live motion, rewritten after
// every step; writing one sets the body's motion. The fields are read and assigned as their plain
// values (BodyField): an assignment tells the world that the body needs a look, so that a step
// reads only the bodies code has written or moved, never the others.
#include "platform/math/math_types.hpp"
#include "platform/physics/reported_field.hpp"
#include "platform/scene/component.hpp"

namespace gb {

namespace physics_detail {
struct BodyRecord;
class WorldImpl;
}  // namespace physics_detail

enum class ForceMode {
    Force,           // newtons, applied over the next physics step: dv = F dt / m
    Impulse,         // newton-seconds, an instant change of momentum: dv = J / m
    Acceleration,    // m/s², over the next step, whatever the mass: dv = a dt
    VelocityChange,  // m/s, at once, whatever the mass
};

class PhysicsBody;

template <class T>
using BodyField = ReportedField<PhysicsBody, T>;

class PhysicsBody final : public Component {
public:
    static constexpr bool kPhysicsRole = true;
    // Configured in the level data. A body added in code has mass 1, gravity on, no damping and
    // is not kinematic.
    BodyField<float> mass{this, 1};
    BodyField<bool> isKinematic{this, false};
    BodyField<bool> useGravity{this, true};
    BodyField<float> drag{this, 0};         // linear damping, 1/s: dv/dt = -drag v
    BodyField<float> angularDrag{this, 0};  // angular damping, 1/s
    // World axes the centre of mass does not move along, and the body does not turn about.
    BodyField<glm::bvec3> freezePosition{this, {false, false, false}};
    BodyField<glm::bvec3> freezeRotation{this, {false, false, false}};
    BodyField<Vec3> velocity{this, {0, 0, 0}};         // world, m/s, of the centre of mass
    BodyField<Vec3> angularVelocity{this, {0, 0, 0}};  // world, rad/s

    ~PhysicsBody() override;

    // Queued until the next physics step; several calls add up, also across frames without a
    // step. Forces act at the centre of mass; torques are about world axes. Ignored while
    // kinematic. Waking a sleeping body is part of the call.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // As of the last physics update (the object's position while the body is not simulated).
    Vec3 WorldCenterOfMass() const;
    // Velocity of the body's material at a world point: velocity + angularVelocity × (p − com).
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    bool IsSleeping() const;
    void WakeUp();
    // Turns the body's object to `rotation` (in the world) about its origin, as the object's own
    // SetRotation does, for a body turned in code every frame (an arrow keeping its nose on its
    // path): a lone dynamic body in the world is turned in the simulation at once, which spares
    // the world the report and its look at the object at the next sync. Any other body's object
    // is turned the object's way, and the body follows at the next sync.
    void SetRotation(Quat rotation);

private:
    friend class physics_detail::WorldImpl;
    template <class O, class T>
    friend class ReportedField;
    void FieldWritten();
    struct Pending {
        Vec3 force{0, 0, 0}, acceleration{0, 0, 0}, impulse{0, 0, 0}, velocityChange{0, 0, 0};
        Vec3 torque{0, 0, 0}, angularAcceleration{0, 0, 0}, torqueImpulse{0, 0, 0}, angularVelocityChange{0, 0, 0};
        bool any = false;
    };
    // Next to the velocities, in the cache line a turn in code reads with them (the pending
    // forces are read in a step alone, and only for a body that has some).
    physics_detail::WorldImpl* m_world = nullptr;
    physics_detail::BodyRecord* m_record = nullptr;
    Pending m_pending;
};

}  // namespace gb
