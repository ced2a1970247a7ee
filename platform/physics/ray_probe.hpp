#pragma once
// RayProbe: a ray through the world's broadphase, as btCollisionWorld::rayTest casts it, with the
// ray against a box worked out in closed form (internal to platform/physics).
//
// Bullet meets each shape the ray's bounds reach with an iterative convex cast, a few thousand
// instructions a box; a short ray fired from inside a vehicle of a dozen boxes every step spends
// most of its time there. A box is a slab test: the same first hit to within the convex cast's
// tolerance, for a few dozen. Other shapes go through Bullet's own test. As everywhere in this
// world, a ray that starts inside a collider does not hit that collider.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace gb::physics_detail {

struct BodyRecord;

class RayProbe final : public btBroadphaseRayCallback {
public:
    RayProbe(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result);

    // Casts the ray; every hit goes to the result callback, as Bullet's rayTest would send it.
    // The bodies of `stale` are met by their bounds as they are now, not the broadphase's.
    void Cast(btBroadphaseInterface& broadphase, const std::vector<BodyRecord*>& stale);

    bool process(const btBroadphaseProxy* proxy) override;

    // The fraction of the ray (0..1) at which it enters the box of these half extents at this
    // pose, with the face's normal, when it starts outside and enters before `limit`. The ray,
    // the pose and the normal are in one frame (the world's, or a compound's).
    static bool EnterBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
                         btScalar limit, btScalar& fraction, btVector3& normal);

private:
    void Meet(btBroadphaseProxy& proxy);
    void TestCompound(const btCollisionObject& object, const btCompoundShape& compound, const btTransform& pose);
    void TestChild(const btCollisionObject& object, const btCompoundShape& compound, const btTransform& pose, int child,
                   const btVector3& from, const btVector3& to);
    void TestShape(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose, int child);
    void Report(const btCollisionObject& object, int child, const btVector3& normal, btScalar fraction);

    btVector3 m_from, m_to;
    bool m_short = false;  // short enough to find what it meets by its bounds
    btTransform m_fromPose, m_toPose;
    btCollisionWorld::RayResultCallback& m_result;
};

}  // namespace gb::physics_detail
