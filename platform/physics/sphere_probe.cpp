/*
 * Collects the colliders a sphere touches, going from coarse bounds to exact distances. Cast walks
 * the broadphase with the sphere's bounding box, process passes on each candidate, Meet breaks a
 * body into its child shapes, and TestShape filters by layer before Touches measures. Bodies with
 * stale bounds are passed over in the walk and met from the caller's list instead, so that list
 * must hold the bodies flagged boundsStale. Hits are appended to the caller's vector, which must
 * outlive the probe and is not cleared here.
 */
#include "platform/physics/sphere_probe.hpp"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>

#include "platform/physics/world_impl.hpp"

namespace gb::physics_detail {

namespace {

// Clamping t keeps the nearest point on the segment: with a (0,-1,0), b (0,1,0) and p (3,5,0), t
// is 12/4 = 3, clamped to 1, giving 9 + 16 = 25. A zero-length segment takes t = 0, which avoids
// dividing by zero.
btScalar SquaredDistanceToSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar length2 = ab.length2();
    const btScalar t = length2 > 0 ? std::clamp((p - a).dot(ab) / length2, btScalar(0), btScalar(1)) : btScalar(0);
    return (p - (a + ab * t)).length2();
}

}  // namespace

SphereProbe::SphereProbe(const btVector3& center, btScalar radius, uint32_t layers, std::vector<ColliderRecord*>& found)
    : m_center(center), m_radius(radius), m_layers(layers), m_found(found) {}

void SphereProbe::Cast(btBroadphaseInterface& broadphase, const std::vector<BodyRecord*>& stale) {
    const btVector3 reach(m_radius, m_radius, m_radius);
    const btVector3 low = m_center - reach, high = m_center + reach;
    broadphase.aabbTest(low, high, *this);
    for (const BodyRecord* b : stale) {
        if (TestAabbAgainstAabb2(b->staleLow, b->staleHigh, low, high)) Meet(*b->rb);
    }
}

bool SphereProbe::process(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!BoundsStale(*object)) Meet(*object);  // one whose bounds are stale is met after the walk
    return true;
}

void SphereProbe::Meet(const btCollisionObject& object) {
    const int kind = object.getUserIndex();
    // The kind must be known before the casts below: only a body's shape is a compound.
    if (kind != kUserBody && kind != kUserCollider) return;
    const btCollisionShape& shape = *object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    if (kind == kUserCollider) {
        TestShape(shape, pose);
        return;
    }
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    const btDbvt* tree = compound.getDynamicAabbTree();
    // Without a usable tree every child is tested in turn.
    if (!tree || !tree->m_root) {
        for (int i = 0; i < compound.getNumChildShapes(); ++i) TestChild(compound, pose, i);
        return;
    }
    // The children whose bounds meet the sphere's, from the compound's tree in its own frame.
    struct Leaves final : btDbvt::ICollide {
        Leaves(SphereProbe& probe, const btCompoundShape& compound, const btTransform& pose)
            : m_probe(probe), m_compound(compound), m_pose(pose) {}
        void Process(const btDbvtNode* leaf) override { m_probe.TestChild(m_compound, m_pose, leaf->dataAsInt); }
        SphereProbe& m_probe;
        const btCompoundShape& m_compound;
        const btTransform& m_pose;
    } leaves(*this, compound, pose);
    // A sphere keeps its size under rotation, so moving the centre alone gives its box in the
    // compound's frame.
    const btVector3 local = pose.invXform(m_center), reach(m_radius, m_radius, m_radius);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(local - reach, local + reach);
    tree->collideTV(tree->m_root, bounds, leaves);
}

void SphereProbe::TestChild(const btCompoundShape& compound, const btTransform& pose, int child) {
    TestShape(*compound.getChildShape(child), pose * compound.getChildTransform(child));
}

void SphereProbe::TestShape(const btCollisionShape& shape, const btTransform& pose) {
    auto* rec = static_cast<ColliderRecord*>(shape.getUserPointer());
    // A record outlives its component with a null collider, and such a record must not be
    // reported.
    if (!rec || !rec->collider || !(rec->LayerBit() & m_layers)) return;
    if (Touches(shape, pose, m_center, m_radius)) m_found.push_back(rec);
}

bool SphereProbe::Touches(const btCollisionShape& shape, const btTransform& pose, const btVector3& center, btScalar radius) {
    const btVector3 local = pose.invXform(center);
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // The box's margin lies inside its extents.
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            // Clamping gives the box's nearest point: half extents of 1 and local (3,0,0) give
            // (1,0,0), so radius 2 just touches. A centre inside is its own nearest point, at
            // distance zero.
            btVector3 nearest = local;
            nearest.setMax(-half);
            nearest.setMin(half);
            return (local - nearest).length2() <= radius * radius;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
            return local.length2() <= reach * reach;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 tip(0, 0, 0);
            // The half height reaches only to the cap centres; the capsule's radius is added to
            // the reach.
            tip[capsule.getUpAxis()] = capsule.getHalfHeight();
            const btScalar reach = radius + capsule.getRadius();
            return SquaredDistanceToSegment(local, -tip, tip) <= reach * reach;
        }
        default: {
            // These bounds are in world space, so the unconverted centre is clamped.
            btVector3 low, high;
            shape.getAabb(pose, low, high);
            btVector3 nearest = center;
            nearest.setMax(low);
            nearest.setMin(high);
            return (center - nearest).length2() <= radius * radius;
        }
    }
}

}  // namespace gb::physics_detail
