#pragma once
// SphereProbe: the colliders a sphere touches or holds, found through the world's broadphase with
// the distance to each shape worked out in closed form (internal to platform/physics).
//
// Bullet's contactTest meets a box with GJK and EPA and makes a collision algorithm per pair it
// tests; a flamethrower asking every few steps which sections its flame reaches spends most of
// its query there. The engine's shapes are boxes, spheres and capsules, each a point-to-shape
// distance against the radius. Any other shape counts as touched when its bounds meet the
// sphere's.
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace gb::physics_detail {

struct BodyRecord;
struct ColliderRecord;

class SphereProbe final : public btBroadphaseAabbCallback {
public:
    // `found` gets each touched collider on the layers, once per touching shape.
    SphereProbe(const btVector3& center, btScalar radius, uint32_t layers, std::vector<ColliderRecord*>& found);

    // The bodies of `stale` are met by their bounds as they are now, not the broadphase's.
    void Cast(btBroadphaseInterface& broadphase, const std::vector<BodyRecord*>& stale);
    bool process(const btBroadphaseProxy* proxy) override;

    // Whether a sphere touches or overlaps the shape at this pose.
    static bool Touches(const btCollisionShape& shape, const btTransform& pose, const btVector3& center, btScalar radius);

private:
    void Meet(const btCollisionObject& object);
    void TestChild(const btCompoundShape& compound, const btTransform& pose, int child);
    void TestShape(const btCollisionShape& shape, const btTransform& pose);

    btVector3 m_center;
    btScalar m_radius;
    uint32_t m_layers;
    std::vector<ColliderRecord*>& m_found;
};

}  // namespace gb::physics_detail
