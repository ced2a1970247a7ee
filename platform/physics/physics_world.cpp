#include "platform/physics/physics_world.hpp"

#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/ray_probe.hpp"
#include "platform/physics/sphere_probe.hpp"
#include "platform/physics/world_impl.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::MotionSnapshot;
using physics_detail::kUserBody;
using physics_detail::kUserCollider;
using physics_detail::Placement;

// --- The facade ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : m_impl(std::make_unique<physics_detail::WorldImpl>(scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(Scene& scene) { return scene.System<PhysicsWorld>(); }

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() { return m_impl->BulletWorld(); }

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers) {
    return m_impl->Raycast(origin, direction, maxDistance, layers);
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                              LayerMask layers) {
    m_impl->RaycastAll(origin, direction, maxDistance, layers, out);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask layers) {
    std::vector<Collider*> out;
    m_impl->OverlapSphere(center, radius, layers, out);
    return out;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers) {
    m_impl->OverlapSphere(center, radius, layers, out);
}

void PhysicsWorld::SyncTransforms() { m_impl->Sync(physics_detail::WorldImpl::SyncFor::All); }
void PhysicsWorld::PhysicsStep(float stepSeconds) { m_impl->Step(stepSeconds); }
void PhysicsWorld::ComponentChanged(Component& component) { m_impl->Register(component); }
void PhysicsWorld::ComponentRemoved(Component& component) { m_impl->ComponentRemoved(component); }
void PhysicsWorld::TransformChanged(SceneObject& object) { m_impl->TransformChanged(object); }
// Fire, sparks and damage numbers come and go, move between parents and are switched on and off
// all through a fight; only the colliders and bodies among them change what is simulated.
void PhysicsWorld::ObjectRemoved(SceneObject& object) { m_impl->SubtreeTouched(object); }
void PhysicsWorld::HierarchyChanged(SceneObject& object) { m_impl->HierarchyChanged(object); }
void PhysicsWorld::ActivationChanged(SceneObject& object) { m_impl->SubtreeTouched(object); }

PhysicsWorld::PassCounts PhysicsWorld::StructurePasses() const { return m_impl->StructurePasses(); }

std::string PhysicsWorld::StructureMismatches() {
    SyncTransforms();
    return m_impl->StructureMismatches();
}

namespace physics_detail {

namespace {

// Bullet's pools, in entries each (see CreateBullet).
constexpr int kMinPoolEntries = 256;
constexpr int kMaxPoolEntries = 4096;

const ColliderRecord* RecordOfShape(const btCollisionObjectWrapper* wrap) {
    const int kind = wrap->getCollisionObject()->getUserIndex();
    if (kind != kUserBody && kind != kUserCollider) return nullptr;
    return static_cast<const ColliderRecord*>(wrap->getCollisionShape()->getUserPointer());
}

// Bullet multiplies the two sides' friction and restitution; the engine averages them, per
// collider (a compound's children each keep their own). Runs for each new or refreshed contact
// point of an object with CF_CUSTOM_MATERIAL_CALLBACK: this world's objects with a collider of
// another material than the default (WorldImpl::SetMaterial).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ColliderRecord* r0 = RecordOfShape(w0);
    const ColliderRecord* r1 = RecordOfShape(w1);
    const float f0 = r0 ? r0->friction : w0->getCollisionObject()->getFriction();
    const float f1 = r1 ? r1->friction : w1->getCollisionObject()->getFriction();
    const float b0 = r0 ? r0->bounciness : w0->getCollisionObject()->getRestitution();
    const float b1 = r1 ? r1->bounciness : w1->getCollisionObject()->getRestitution();
    cp.m_combinedFriction = 0.5f * (f0 + f1);
    cp.m_combinedRestitution = 0.5f * (b0 + b1);
    return true;
}

}  // namespace

WorldImpl::WorldImpl(Scene& scene) : m_scene(scene) {
    // Components that were there before the world, and moves it need not hear of: the first
    // sync reads everything.
    scene.ForEachObject([this](SceneObject& o) {
        o.TakeTransformReport();
        for (const auto& c : o.Components()) Register(*c);
    });
}

// Made at the first sync, when the level's colliders are known. Bullet's pools of contact
// manifolds and collision algorithms are sized to them (room for a few pairs per collider);
// past that Bullet takes more from the heap. Its default of 4,096 each costs a few
// milliseconds and some 4 MB to set up, more than a level of a few hundred colliders uses.
void WorldImpl::CreateBullet() {
    gContactAddedCallback = &CombineMaterials;
    btDefaultCollisionConstructionInfo pools;
    const int entries = std::clamp(static_cast<int>(2 * m_colliders.size()), kMinPoolEntries, kMaxPoolEntries);
    pools.m_defaultMaxPersistentManifoldPoolSize = entries;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = entries;
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m_dispatcher = std::make_unique<Dispatcher>(m_configuration.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                        m_configuration.get());
    // Before any body is added: the world's gravity only reaches bodies added after it is set.
    m_world->setGravity(ToBt(PhysicsWorld::kGravity));
    // Only awake objects get their bounds refreshed each step; whatever this world moves while
    // asleep (static colliders, teleports) it refreshes itself.
    m_world->setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
    for (auto& rec : m_colliders) {
        if (rec->object) m_world->removeCollisionObject(rec->object.get());
        if (rec->collider) rec->collider->m_world = nullptr, rec->collider->m_record = nullptr;
    }
    for (auto& b : m_bodies) {
        if (b->inWorld) m_world->removeRigidBody(b->rb.get());
        if (b->body) b->body->m_world = nullptr, b->body->m_record = nullptr;
    }
    m_bodies.clear();  // the rigid bodies before the colliders' shapes in their compounds
    m_colliders.clear();
}

// --- Queries ---------------------------------------------------------------------------------

namespace {

SceneObject* OwnerObject(const ColliderRecord& rec) {
    return rec.body ? &rec.body->body->Object() : &rec.collider->Object();
}

// The rules every ray of this world keeps. Triggers are never hit. Layers are tested per collider
// hit, as they are at the call (the broadphase holds no layers: see WorldImpl::GroupOf), and a
// compound's children can sit on several layers, so the one hit is tested.
bool RayMayMeet(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return !(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// The collider a ray's hit names, or null when the rules leave it out.
ColliderRecord* RayTarget(const btCollisionWorld::LocalRayResult& result, uint32_t layers) {
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* rec = ColliderOf(result.m_collisionObject, child);
    return rec && rec->collider && !rec->trigger && (rec->LayerBit() & layers) ? rec : nullptr;
}

RaycastHit HitOf(const ColliderRecord& rec, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit hit;
    hit.collider = rec.collider;
    hit.object = OwnerObject(rec);
    hit.body = rec.body ? rec.body->body : nullptr;
    hit.point = ToGlm(point);
    hit.normal = glm::normalize(ToGlm(normal));
    hit.distance = distance;
    return hit;
}

// The ray's two ends in the world, or false for a ray of no direction or length.
bool RayEnds(Vec3 origin, Vec3 direction, float maxDistance, btVector3& from, btVector3& to) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0) || !std::isfinite(maxDistance)) return false;
    from = ToBt(origin);
    to = ToBt(origin + direction / length * maxDistance);
    return true;
}

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t layers)
        : ClosestRayResultCallback(from, to), m_layers(layers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return RayMayMeet(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        ColliderRecord* rec = RayTarget(result, m_layers);
        if (!rec) return m_closestHitFraction;
        hit = rec;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    uint32_t m_layers;
    ColliderRecord* hit = nullptr;
};

// Every hit along the ray: the fraction Bullet prunes with stays at the ray's end.
struct AllHitsCallback final : btCollisionWorld::RayResultCallback {
    AllHitsCallback(const btVector3& from, const btVector3& to, uint32_t layers, float length,
                    std::vector<physics_detail::RayHitEntry>& out)
        : m_from(from), m_to(to), m_layers(layers), m_length(length), m_out(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return RayMayMeet(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        ColliderRecord* rec = RayTarget(result, m_layers);
        if (!rec) return m_closestHitFraction;
        m_collisionObject = result.m_collisionObject;
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        btVector3 point;
        point.setInterpolate3(m_from, m_to, result.m_hitFraction);
        m_out.push_back({HitOf(*rec, point, normal, result.m_hitFraction * m_length), rec->id});
        return m_closestHitFraction;
    }

    btVector3 m_from, m_to;
    uint32_t m_layers;
    float m_length;
    std::vector<physics_detail::RayHitEntry>& m_out;
};

}  // namespace

std::optional<RaycastHit> WorldImpl::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers) {
    btVector3 from, to;
    if (!RayEnds(origin, direction, maxDistance, from, to)) return std::nullopt;
    Sync(SyncFor::Query);
    RayCallback callback(from, to, layers.bits);
    RayProbe(from, to, callback).Cast(*m_broadphase, m_staleBounds);
    if (!callback.hasHit() || !callback.hit) return std::nullopt;
    return HitOf(*callback.hit, callback.m_hitPointWorld, callback.m_hitNormalWorld,
                 callback.m_closestHitFraction * maxDistance);
}

void WorldImpl::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers, std::vector<RaycastHit>& out) {
    out.clear();
    btVector3 from, to;
    if (!RayEnds(origin, direction, maxDistance, from, to)) return;
    Sync(SyncFor::Query);
    m_rayHits.clear();
    AllHitsCallback callback(from, to, layers.bits, maxDistance, m_rayHits);
    RayProbe(from, to, callback).Cast(*m_broadphase, m_staleBounds);
    // Nearest first; ties by collider, the same in every run.
    std::sort(m_rayHits.begin(), m_rayHits.end(), [](const RayHitEntry& a, const RayHitEntry& b) {
        return a.hit.distance != b.hit.distance ? a.hit.distance < b.hit.distance : a.id < b.id;
    });
    for (const RayHitEntry& entry : m_rayHits) out.push_back(entry.hit);
}

void WorldImpl::OverlapSphere(Vec3 center, float radius, LayerMask layers, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0)) return;
    Sync(SyncFor::Query);
    // Room for every collider once: the lists grow only when the world's collider list did.
    std::vector<ColliderRecord*>& found = m_overlaps;
    found.clear();
    found.reserve(m_colliders.capacity());
    out.reserve(m_colliders.capacity());
    SphereProbe(ToBt(center), radius, layers.bits, found).Cast(*m_broadphase, m_staleBounds);
    std::sort(found.begin(), found.end(), [](const ColliderRecord* a, const ColliderRecord* b) {
        const uint64_t ua = a->collider->Object().Uid(), ub = b->collider->Object().Uid();
        return ua != ub ? ua < ub : a->id < b->id;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const ColliderRecord* rec : found) out.push_back(rec->collider);
}

// The pair's manifold is gone; are the shapes still within Bullet's contact-breaking distance?
// Most such pairs are a compound child a hair's breadth off its neighbour (see ContactTracker),
// so the distance is first bounded from the one after the last step and how far either shape can
// have moved in this one, then by the shapes' bounds; only when neither settles it does GJK
// measure it (in a pile of 200 bodies, some 25 times a step).
float WorldImpl::StillNear(const ColliderRecord& ra, const ColliderRecord& rb, float distanceBefore, bool mayMeasure) const {
    if (!Reports(ra, rb)) return -1;
    const btScalar breaking = std::min(ra.breaking, rb.breaking);
    const btTransform ta = WorldTransformOf(ra), tb = WorldTransformOf(rb);
    // A point of the shape moves at most |v| + |w| r per second, r its distance from the centre
    // of mass.
    auto travel = [this](const ColliderRecord& r, const btTransform& t) -> float {
        if (!r.body) return 0;
        const btRigidBody& body = *r.body->rb;
        const float reach = (t.getOrigin() - body.getCenterOfMassPosition()).length() + r.radius;
        return (body.getLinearVelocity().length() + body.getAngularVelocity().length() * reach) * m_stepSeconds;
    };
    const float bound = distanceBefore + travel(ra, ta) + travel(rb, tb);
    if (bound < breaking) return bound;
    btVector3 loA, hiA, loB, hiB;
    ra.shape->getAabb(ta, loA, hiA);
    rb.shape->getAabb(tb, loB, hiB);
    // Bounds apart by the breaking distance along an axis: the shapes are at least that far.
    for (int axis = 0; axis < 3; ++axis)
        if (std::max(loB[axis] - hiA[axis], loA[axis] - hiB[axis]) >= breaking) return -1;
    if (!mayMeasure) return std::numeric_limits<float>::infinity();
    // All collider shapes are convex: one GJK query, no collision algorithm or manifold made.
    // Without a penetration solver: overlapping shapes give no result, and need no depth here.
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(static_cast<const btConvexShape*>(ra.shape.get()),
                          static_cast<const btConvexShape*>(rb.shape.get()), &simplex, nullptr);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    if (!result.m_hasResult) return 0;  // overlapping
    return result.m_distance < breaking ? std::max(result.m_distance, btScalar(0)) : -1;
}

// --- Contact-begin and trigger-enter callbacks -----------------------------------------------

namespace {

EventSide SideOf(const ColliderRecord& rec, const btVector3& point) {
    EventSide s;
    s.collider = rec.collider;
    s.object = &rec.collider->Object();
    s.owner = OwnerObject(rec);
    if (rec.body) {
        s.body = rec.body->body;
        // The motion the two sides met with: a dynamic body's from before the step's contacts; a
        // kinematic body's is the one Bullet derived for the step.
        const BodyRecord& b = *rec.body;
        const MotionSnapshot m = b.Dynamic() ? b.before : MotionSnapshot::Of(*b.rb);
        s.pointVelocity = ToGlm(m.velocity + m.angularVelocity.cross(point - m.centerOfMass));
    }
    return s;
}

// The components of the side's objects (its collider's object, then its body's owner, each
// once) that handle the event. Like the hook lists, it skips objects that are not active and
// takes no components added during the delivery.
template <class Fn>
void ForEachReceiver(const EventSide& side, Fn&& fn) {
    SceneObject* targets[2] = {side.object.Get(), side.owner.Get()};
    if (targets[1] == targets[0]) targets[1] = nullptr;
    for (SceneObject* target : targets) {
        if (!target || !target->ActiveInHierarchy()) continue;
        const size_t count = target->Components().size();
        for (size_t i = 0; i < count && i < target->Components().size(); ++i) fn(*target->Components()[i]);
    }
}

void DeliverCollision(const EventSide& self, const EventSide& other, const PendingEvent& begin, Vec3 normal) {
    Collision collision;
    collision.collider = other.collider;
    collision.object = other.owner;
    collision.body = other.body;
    collision.thisCollider = self.collider;
    collision.point = begin.point;
    collision.normal = normal;
    collision.relativeVelocity = self.pointVelocity - other.pointVelocity;
    ForEachReceiver(self, [&](Component& c) {
        if (c.HookMask() & kHookCollisionEnter) c.OnCollisionEnter(collision);
    });
}

void DeliverTrigger(const EventSide& self, const EventSide& other) {
    ForEachReceiver(self, [&](Component& c) {
        if (!(c.HookMask() & kHookTriggerEnter)) return;
        if (Collider* entering = other.collider.Get()) c.OnTriggerEnter(*entering);
    });
}

}  // namespace

void WorldImpl::DeliverEvents() {
    // The buffer is lent out for the delivery, so that it is reused from step to step.
    std::vector<PendingEvent> begins;
    begins.swap(m_events);
    for (const ContactBegin& cb : m_begins) {
        if (!cb.a->collider || !cb.b->collider) continue;
        const btManifoldPoint& p = *cb.point;
        const btVector3 onA = cb.aIsBody0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
        const btVector3 onB = cb.aIsBody0 ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
        const btVector3 mid = (onA + onB) * 0.5f;
        PendingEvent begin;
        begin.trigger = cb.a->trigger || cb.b->trigger;
        begin.a = SideOf(*cb.a, mid);
        begin.b = SideOf(*cb.b, mid);
        begin.point = ToGlm(mid);
        // Bullet's normal points from the manifold's second object towards its first.
        begin.normalOnA = ToGlm(cb.aIsBody0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
        begins.push_back(std::move(begin));
    }
    for (const PendingEvent& begin : begins) {
        if (begin.trigger) {
            DeliverTrigger(begin.a, begin.b);
            DeliverTrigger(begin.b, begin.a);
        } else {
            DeliverCollision(begin.a, begin.b, begin, begin.normalOnA);
            DeliverCollision(begin.b, begin.a, begin, -begin.normalOnA);
        }
    }
    begins.clear();
    if (m_events.empty()) m_events.swap(begins);
}

}  // namespace physics_detail

}  // namespace gb
