#pragma once
// Collider: the common base of BoxCollider, SphereCollider and CapsuleCollider. A collider belongs
// to the nearest PhysicsBody on its own object or above it (the colliders of a body's object and
// of its descendants without a nearer body form that body's compound); with no body above, it is
// static. Switching a collider (its own enabled flag), moving, resizing or re-parenting it takes
// effect before the next physics step and before any query.
#include "platform/math/math_types.hpp"
#include "platform/physics/reported_field.hpp"
#include "platform/scene/component.hpp"

namespace gb {

class PhysicsBody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderRecord;
class WorldImpl;
}  // namespace physics_detail

enum class ShapeKind { None, Box, Sphere, Capsule };

// A collider's shape in its object's local frame, before the object's scale.
struct ColliderGeometry {
    ShapeKind kind = ShapeKind::None;
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};  // box
    float radius = 0;    // sphere, capsule
    float height = 0;    // capsule, caps included
    int axis = 1;        // capsule: 0 x, 1 y, 2 z
    friend bool operator==(const ColliderGeometry&, const ColliderGeometry&) = default;
};

class Collider;

// A configured collider field (see ReportedField): a write makes the next sync look at the
// collider again.
template <class T>
using ColliderField = ReportedField<Collider, T>;

class Collider : public Component {
public:
    static constexpr bool kPhysicsRole = true;
    // Configured in the level data.
    ColliderField<Vec3> center{this, {0, 0, 0}};
    ColliderField<bool> isTrigger{this, false};
    ColliderField<float> friction{this, 0.6f};    // combined with the other side's by their average
    ColliderField<float> bounciness{this, 0.0f};  // 0..1, combined by the average

    ~Collider() override;

    // The shape; a plain Collider has none and takes no part in physics.
    virtual ColliderGeometry Geometry() const { return {}; }
    // The body this collider belongs to as of the last physics update; null when static or when
    // the collider is not in the simulation (disabled, inactive, or the scene has no physics).
    PhysicsBody* AttachedBody() const;
    int Layer() const;  // its object's

private:
    friend class physics_detail::WorldImpl;
    template <class O, class T>
    friend class ReportedField;
    void FieldWritten();
    physics_detail::WorldImpl* m_world = nullptr;
    physics_detail::ColliderRecord* m_record = nullptr;
};

}  // namespace gb
