#include "platform/physics/ray_probe.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>

#include "platform/physics/world_impl.hpp"

namespace gb::physics_detail {

namespace {

// Hands a compound child's hits on with the child's index, as Bullet's own compound ray test
// does (its LocalInfoAdder2): the result callbacks read the index from the shape info.
struct ChildResult final : btCollisionWorld::RayResultCallback {
    ChildResult(btCollisionWorld::RayResultCallback& user, int child) : m_user(user), m_child(child) {
        m_closestHitFraction = user.m_closestHitFraction;
        m_flags = user.m_flags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return m_user.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = m_child;
        if (!result.m_localShapeInfo) result.m_localShapeInfo = &info;
        const btScalar fraction = m_user.addSingleResult(result, normalInWorldSpace);
        m_closestHitFraction = m_user.m_closestHitFraction;
        return fraction;
    }

    btCollisionWorld::RayResultCallback& m_user;
    int m_child;
};

}  // namespace

RayProbe::RayProbe(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
    : m_from(from), m_to(to), m_result(result) {
    m_fromPose.setIdentity();
    m_fromPose.setOrigin(from);
    m_toPose.setIdentity();
    m_toPose.setOrigin(to);
    // What the broadphase's walk reads, set as Bullet's own ray callback sets it.
    btVector3 direction = to - from;
    direction.normalize();
    for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0.0 ? 1u : 0u;
    }
    m_lambda_max = direction.dot(to - from);
    constexpr btScalar kShortRay = 2;
    m_short = (to - from).length2() <= kShortRay * kShortRay;
}

// The objects whose bounds meet a short segment's are found sooner box against box than by the
// ray's walk through the tree (each is then met by the ray itself); a long ray's box would take
// in far more than the ray meets.
void RayProbe::Cast(btBroadphaseInterface& broadphase, const std::vector<BodyRecord*>& stale) {
    btVector3 low = m_from, high = m_from;
    low.setMin(m_to);
    high.setMax(m_to);
    if (!m_short) broadphase.rayTest(m_from, m_to, *this);
    else broadphase.aabbTest(low, high, *this);
    for (const BodyRecord* b : stale) {
        if (m_result.m_closestHitFraction == btScalar(0)) return;
        if (TestAabbAgainstAabb2(b->staleLow, b->staleHigh, low, high)) Meet(*b->rb->getBroadphaseHandle());
    }
}

bool RayProbe::process(const btBroadphaseProxy* proxy) {
    if (m_result.m_closestHitFraction == btScalar(0)) return false;
    // A body whose bounds are stale is met after the walk, by its bounds as they are now.
    if (!BoundsStale(*static_cast<const btCollisionObject*>(proxy->m_clientObject)))
        Meet(*const_cast<btBroadphaseProxy*>(proxy));
    return true;
}

void RayProbe::Meet(btBroadphaseProxy& proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    if (!m_result.needsCollision(&proxy)) return;
    const btCollisionShape& shape = *object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape.isCompound()) TestCompound(*object, static_cast<const btCompoundShape&>(shape), pose);
    else TestShape(*object, shape, pose, -1);
}

// Only the children whose bounds the ray reaches, found in the compound's own tree in its frame,
// as Bullet's compound test finds them: a short ray by its bounds (a box against each node, far
// cheaper than the ray's slab test), a long one by the ray itself.
void RayProbe::TestCompound(const btCollisionObject& object, const btCompoundShape& compound, const btTransform& pose) {
    const btVector3 from = pose.invXform(m_from), to = pose.invXform(m_to);
    struct Leaves final : btDbvt::ICollide {
        Leaves(RayProbe& probe, const btCollisionObject& object, const btCompoundShape& compound, const btTransform& pose,
               const btVector3& from, const btVector3& to)
            : m_probe(probe), m_object(object), m_compound(compound), m_pose(pose), m_from(from), m_to(to) {}
        void Process(const btDbvtNode* leaf) override { Test(leaf->dataAsInt); }
        void Test(int child) { m_probe.TestChild(m_object, m_compound, m_pose, child, m_from, m_to); }
        RayProbe& m_probe;
        const btCollisionObject& m_object;
        const btCompoundShape& m_compound;
        const btTransform& m_pose;
        const btVector3& m_from;
        const btVector3& m_to;
    } leaves(*this, object, compound, pose, from, to);
    const btDbvt* tree = compound.getDynamicAabbTree();
    if (!tree || !tree->m_root) {
        for (int i = 0; i < compound.getNumChildShapes(); ++i) leaves.Test(i);
    } else if (m_short) {
        btVector3 low = from, high = from;
        low.setMin(to);
        high.setMax(to);
        tree->collideTV(tree->m_root, btDbvtVolume::FromMM(low, high), leaves);
    } else {
        btDbvt::rayTest(tree->m_root, from, to, leaves);
    }
}

// A child box is met in the compound's frame, where the ray already is (the fraction along the
// ray is the same in any frame); other child shapes go to Bullet's test at their world pose.
void RayProbe::TestChild(const btCollisionObject& object, const btCompoundShape& compound, const btTransform& pose, int child,
                         const btVector3& from, const btVector3& to) {
    const btCollisionShape& shape = *compound.getChildShape(child);
    const btTransform& local = compound.getChildTransform(child);
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) {
        TestShape(object, shape, pose * local, child);
        return;
    }
    btScalar fraction = 0;
    btVector3 normal;
    if (!EnterBox(from, to, local, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                  m_result.m_closestHitFraction, fraction, normal))
        return;
    Report(object, child, pose.getBasis() * normal, fraction);
}

void RayProbe::TestShape(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose, int child) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        // The box's margin lies inside its extents: the half extents with it are the box.
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        btScalar fraction = 0;
        btVector3 normal;
        if (EnterBox(m_from, m_to, pose, half, m_result.m_closestHitFraction, fraction, normal))
            Report(object, child, normal, fraction);
        return;
    }
    const btCollisionObjectWrapper wrap(nullptr, &shape, &object, pose, -1, child);
    if (child < 0) {
        btCollisionWorld::rayTestSingleInternal(m_fromPose, m_toPose, &wrap, m_result);
        return;
    }
    ChildResult adder(m_result, child);
    btCollisionWorld::rayTestSingleInternal(m_fromPose, m_toPose, &wrap, adder);
}

void RayProbe::Report(const btCollisionObject& object, int child, const btVector3& normal, btScalar fraction) {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult hit(&object, child >= 0 ? &info : nullptr, normal, fraction);
    m_result.addSingleResult(hit, true);
}

bool RayProbe::EnterBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
                        btScalar limit, btScalar& fraction, btVector3& normal) {
    const btVector3 a = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - a;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < SIMD_EPSILON) {
            // Parallel to this pair of faces: inside the slab all along, or never.
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        const btScalar inverse = btScalar(1) / d[i];
        btScalar near = (-half[i] - a[i]) * inverse, far = (half[i] - a[i]) * inverse;
        if (near > far) std::swap(near, far);
        if (near > enter) {
            enter = near;
            axis = i;
        }
        leave = std::min(leave, far);
    }
    // Missed, started inside (or past it), or no nearer than what was hit already.
    if (axis < 0 || enter > leave || enter < 0 || enter >= limit) return false;
    btVector3 local(0, 0, 0);
    local[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
    fraction = enter;
    normal = pose.getBasis() * local;
    return true;
}

}  // namespace gb::physics_detail
