#pragma once
// The Bullet side of PhysicsWorld (internal to platform/physics): one record per collider and per
// body, each owning its Bullet objects, and the world that steps them.
//
// Bodies: one btRigidBody per PhysicsBody, always with a btCompoundShape (even for one collider),
// so that colliders come and go by editing the compound in place. The compound's frame is the
// body's centre of mass on its principal axes; `comFromOwner` maps the owner object's frame to
// it (rigid-body pose = owner pose × comFromOwner).
// Colliders: the shape of each collider is its own (user pointer: its record). A collider inside
// a body is a child of that body's compound; a trigger (with or without a body) and a collider
// without a body (static) have a btCollisionObject of their own.
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/collider.hpp"
#include "platform/physics/contact_tracker.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb::physics_detail {

// A collider's friction unless told otherwise (Collider::friction).
inline constexpr float kDefaultFriction = 0.6f;

// btCollisionObject::getUserIndex of the objects this world makes (the user pointer is the record).
inline constexpr int kUserBody = 0x6B0D;
inline constexpr int kUserCollider = 0x6B0C;

struct BodyRecord;

// The Bullet objects of records, from the scene's block pools: shots and cut-off parts make and
// drop bodies and shapes all through a fight, and Bullet's own allocator goes to the heap for
// each.
struct PoolDelete {
    std::size_t size = 0;
    template <class T>
    void operator()(T* p) const noexcept {
        p->~T();
        detail::PoolFree(p, size);
    }
};
template <class T>
using PoolPtr = std::unique_ptr<T, PoolDelete>;
template <class T, class... Args>
PoolPtr<T> MakePooled(Args&&... args) {
    // Zeroed first: a reused block holds what its last object left, and some of Bullet's
    // constructors leave a member unset (a body made in a block a shape had used collided
    // differently), so each object starts from the same bytes wherever it is made.
    void* block = detail::PoolAllocate(sizeof(T));
    std::memset(block, 0, sizeof(T));
    return PoolPtr<T>(new (block) T(std::forward<Args>(args)...), PoolDelete{sizeof(T)});
}

// Room for `room` entries in each list, made only when a list has less than half of it: lists
// that grow with the records find room without going to the heap in the middle of a step, and
// are not made anew for every few records added.
template <class... Lists>
void KeepRoom(std::size_t room, Lists&... lists) {
    ((lists.capacity() < room / 2 ? lists.reserve(room) : void()), ...);
}

enum class Placement : uint8_t {
    None,      // not simulated: switched off, inactive, or waiting for the next structural pass
    Compound,  // a child of its body's compound shape
    Own,       // its own btCollisionObject: a static collider, or a trigger
};

struct ColliderRecord {
    // From the scene's block pools: arrows register and leave all through a fight.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }

    uint32_t id = 0;
    Collider* collider = nullptr;  // null once the component is gone
    Placement placement = Placement::None;
    BodyRecord* body = nullptr;  // the body it belongs to while placed; null when static
    bool trigger = false;        // as placed
    bool dirty = false;          // written or moved since the last sync (in WorldImpl::m_dirty)
    bool wasPlaced = false;      // before the current structural pass
    bool touched = false;        // due a look in the next structural pass (in m_touchedColliders)
    bool listens = false;        // its object or its body's owner hears of contacts
    bool quietStart = false;     // began listening in place: touches found now go on unannounced
    float friction = 0.6f, bounciness = 0;
    // The shape as built, and its pose: in the owner body's frame (unscaled) under a body, in
    // the world when static. `scale` is the collider object's lossy scale.
    ColliderGeometry geometry;
    Vec3 scale{1, 1, 1};
    Vec3 position{0, 0, 0};
    Quat rotation = kIdentityQuat;
    PoolPtr<btCollisionShape> shape;
    PoolPtr<btCollisionObject> object;  // Own placement only
    // Of the shape, as built: Bullet's contact-breaking distance for it, and the radius of a
    // sphere about its own origin that holds it.
    btScalar breaking = 0, radius = 0;

    btTransform Local() const;
    bool DefaultMaterial() const { return friction == kDefaultFriction && bounciness == 0; }
    // Of its object's layer as it is now: layers are read where they are used (queries), so a
    // layer written in code needs no sync.
    uint32_t LayerBit() const;
};

struct BodyConfig {
    float mass = 1;
    bool kinematic = false;
    bool gravity = true;
    float drag = 0, angularDrag = 0;
    glm::bvec3 freezePosition{false, false, false}, freezeRotation{false, false, false};
    friend bool operator==(const BodyConfig&, const BodyConfig&) = default;
};
// The fields as written (the mass unclamped), and the mass the simulation uses.
BodyConfig ReadConfig(const PhysicsBody& body);
float EffectiveMass(const BodyConfig& config);

// What PollPose found: the collider moved (within its body, or in the world) or changed shape.
enum PoseChange : int { kSame = 0, kMoved = 1, kReshaped = 2 };

// The motion of a body at one moment, for a section cut loose from it.
struct MotionSnapshot {
    btVector3 centerOfMass, velocity, angularVelocity;
    // Member by member: a snapshot built whole was copied a component at a time, and one is
    // taken of every awake body every step.
    void Take(const btRigidBody& rb) {
        centerOfMass = rb.getCenterOfMassPosition();
        velocity = rb.getLinearVelocity();
        angularVelocity = rb.getAngularVelocity();
    }
    static MotionSnapshot Of(const btRigidBody& rb) {
        MotionSnapshot m;
        m.Take(rb);
        return m;
    }
};

// What a step reads of every body, and of every awake one, comes first, in as few cache lines
// as it fits: a pile of hundreds of bodies otherwise spends more time on misses than on work.
// The first line (blocks are 64-byte aligned) holds all that the step's sync reads of a body
// whose fields have not changed, so that such a body costs the record one line. The pull of an
// awake body reads and writes the first three lines (and ownerFromCom, for a body whose centre
// of mass is off its owner's origin), and a body turned in code (an arrow, every frame) those
// and the fourth: Bullet's step between two frames leaves none of them in the level-1 cache, so
// each line more is a miss more for every such body, every frame.
struct BodyRecord {
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }  // as ColliderRecord
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }

    // Line 0.
    PhysicsBody* body = nullptr;  // null once the component is gone
    bool fieldsWritten = false;   // code wrote a field since the last step's sync (in m_fieldsWritten)
    bool ownerMoved = true;       // the owner object or one above it was moved in code
    bool wasActive = false;       // awake in the previous step
    bool pending = false;         // forces queued (in WorldImpl::m_forced)
    bool wanted = false;          // active and enabled, as of the last structural pass
    bool touched = false;         // due a look in the next structural pass (in m_touchedBodies)
    bool boundsStale = false;     // moved for a query, its broadphase bounds left to the step (in m_staleBounds)
    // No collider or body with a record lies below its object, so a move of the object in code
    // moves this body and its own colliders alone. Set by a full pass and for a body a local pass
    // adds (which has nothing below); cleared by a record placed or touched below. Read, and
    // kept true to the scene, only while the body is in the world.
    bool alone = false;
    bool inWorld = false;
    bool membershipDirty = true;  // colliders joined or left: rebuild the compound
    bool poseDirty = true;        // a collider moved within the body: re-centre
    // What a body that steps or has its fields read needs besides.
    PoolPtr<btRigidBody> rb;
    BodyConfig applied;
    // Line 1. The body's velocity fields as the world last wrote them; a different value means
    // code has set the motion.
    Vec3 syncedVelocity{0, 0, 0}, syncedAngularVelocity{0, 0, 0};
    uint32_t id = 0;
    // The owner object's world pose as the world last wrote or read it; a different pose means
    // code has moved the object.
    Vec3 ownerPosition{0, 0, 0};
    Quat ownerRotation = kIdentityQuat;
    // Both comFromOwner and ownerFromCom are exactly the identity (one collider at the owner's
    // centre, on its axes, as an arrow's): a push or pull takes the pose as it is.
    bool comAtOwner = true;
    btScalar reach = 0;  // the radius of a sphere about the centre of mass that holds every collider
    // Line 2.
    std::vector<ColliderRecord*> riders;  // triggers riding on the body, by id
    // The bodies whose nearest body above is this one, in pull order: its moves carry them along.
    std::vector<BodyRecord*> nested;
    // The steps taken when it was last re-centred. Re-centred since the last step, its inertia in
    // the world is that of its pose at the time; otherwise that of its pose after the step.
    uint32_t recentredAfterStep = 0;
    uint32_t pullIndex = 0;  // its place in the pull order, while in the world
    // Line 3. Its bounds as they are, while boundsStale: the box about that sphere, which holds
    // the body however it turned, and costs no walk over its colliders.
    btVector3 staleLow{0, 0, 0}, staleHigh{0, 0, 0};
    MotionSnapshot before{};  // the motion at the start of the current step
    // The rest is read when the world's structure changes.
    BodyRecord* above = nullptr;  // the nearest body above in the world, while in it
    btTransform comFromOwner = btTransform::getIdentity();
    btTransform ownerFromCom = btTransform::getIdentity();  // its inverse, for every pull
    std::vector<ColliderRecord*> children;  // compound children, by id; compound child i is children[i]
    PoolPtr<btCompoundShape> compound;
    btVector3 inertiaPerMass{1, 1, 1};
    // The outermost body above or at this one (its id): bodies of one assembly, a vehicle and the
    // kinematic parts riding on it, never collide with each other.
    uint32_t assembly = 0;
    int depth = 0;                          // of the owner in the hierarchy: pulls go parents first
    std::optional<MotionSnapshot> inherit;  // the body its colliders came from, when new

    bool Dynamic() const { return !applied.kinematic; }
};

// One side of a pair that began touching, held by reference: a callback may switch colliders,
// add bodies or query the world (which rebuilds the records) before the next side is told.
struct EventSide {
    Ref<Collider> collider;
    Ref<SceneObject> object;  // the collider's own object
    Ref<SceneObject> owner;   // the object owning its body, or the collider's own object
    Ref<PhysicsBody> body;
    Vec3 pointVelocity{0, 0, 0};
};

struct PendingEvent {
    bool trigger = false;
    EventSide a, b;
    Vec3 point{0, 0, 0};
    Vec3 normalOnA{0, 0, 0};  // pointing from b towards a
};

// The shape of the collider a contact or query names: the compound child `index` of a body, or
// the shape of a collider's own object; null for anything else. Each collider's shape is its own,
// with the record as user pointer and the collider's id as user index, so a contact names its
// colliders through memory Bullet has just read.
inline const btCollisionShape* ShapeOf(const btCollisionObject* object, int index) {
    const int kind = object->getUserIndex();
    if (kind == kUserCollider) return object->getCollisionShape();
    if (kind != kUserBody) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    return index >= 0 && index < compound->getNumChildShapes() ? compound->getChildShape(index) : nullptr;
}
inline ColliderRecord* ColliderOf(const btCollisionObject* object, int index) {
    const btCollisionShape* shape = object ? ShapeOf(object, index) : nullptr;
    return shape ? static_cast<ColliderRecord*>(shape->getUserPointer()) : nullptr;
}
// A body moved by code and awake: the step brings its bounds in the broadphase up to date, and a
// query before it meets the body at its pose by its own bounds (see WorldImpl::m_staleBounds).
inline bool BoundsStale(const btCollisionObject& object) {
    return object.getUserIndex() == kUserBody && static_cast<const BodyRecord*>(object.getUserPointer())->boundsStale;
}

// Whether a Bullet object holds a collider someone hears of (ColliderRecord::listens), kept in its
// third user index: the narrowphase notes only the pairs with such a side for contact tracking.
inline void MarkHeard(btCollisionObject& object, bool heard) { object.setUserIndex3(heard ? 1 : 0); }
inline bool Heard(const btCollisionObject& object) { return object.getUserIndex3() == 1; }
// The step in which a Bullet object took part, kept in its second user index: its pairs ran
// through the narrowphase, or, for a body, it was awake after the step.
inline void MarkTookPart(btCollisionObject& object, uint32_t step) { object.setUserIndex2(static_cast<int>(step)); }
// Whether the collider's object or body took part in step `step`. What did not can have lost no
// contact in that step.
inline bool TookPart(const ColliderRecord& rec, uint32_t step) {
    const int stamp = static_cast<int>(step);
    if (rec.placement == Placement::Own && rec.object->getUserIndex2() == stamp) return true;
    // A kinematic body never sleeps, so it takes part in every step; the pull leaves its stamp
    // alone while it rests.
    return rec.body && (!rec.body->Dynamic() || rec.body->rb->getUserIndex2() == stamp);
}

// The hooks of a component that hears of contacts, and whether an object has one.
constexpr uint32_t kListenHooks = kHookCollisionEnter | kHookTriggerEnter;
bool HasListener(const SceneObject& object);
// How many objects are above it.
int DepthOf(const SceneObject& object);

// The engine's rules on which pairs report contacts or triggers at all: two colliders of one
// assembly never do; a trigger pair needs a body (of any kind) on one side; a contact needs a
// body that is not kinematic on one side.
bool Reports(const ColliderRecord& a, const ColliderRecord& b);

// Bullet's dispatcher, told to leave the parts of one assembly alone, and noting which pairs its
// narrowphase runs (those with an awake side): only their manifolds can change in a step, so
// contact tracking reads those, of the pairs someone hears of, and leaves the sleeping pairs'
// touches as they were.
class Dispatcher final : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* configuration);
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;

    // The algorithms of the pairs with a heard side run since BeginStep, in Bullet's pair order,
    // and whether any pair ran at all.
    const std::vector<btCollisionAlgorithm*>& Processed() const { return m_processed; }
    bool AnyRan() const { return m_anyRan; }
    void BeginStep(uint32_t step) {
        m_processed.clear();
        m_anyRan = false;
        m_step = step;
    }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    std::vector<btCollisionAlgorithm*> m_processed;  // reused from step to step
    bool m_anyRan = false;
    uint32_t m_step = 0;
};

// A ray's hit and its collider's id, which orders hits at the same distance.
struct RayHitEntry {
    RaycastHit hit;
    uint32_t id = 0;
};

class WorldImpl {
public:
    explicit WorldImpl(Scene& scene);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Hooks from the scene and the components.
    void Register(Component& component);
    void ComponentRemoved(Component& component);
    void ColliderGone(Collider& collider);
    void BodyGone(PhysicsBody& body);
    // The object and those below it became active or inactive, or are about to be removed.
    void SubtreeTouched(const SceneObject& object);
    void HierarchyChanged(const SceneObject& object);
    void ColliderChanged(Collider& collider);
    void ForcesQueued(PhysicsBody& body);
    void BodyFieldsWritten(PhysicsBody& body);
    void TransformChanged(SceneObject& object) { m_moved.emplace_back(object); }
    // PhysicsBody::SetRotation: false where the turn must go the object's way.
    bool TurnBodyNow(BodyRecord& b, Quat rotation);

    // What a sync is for: the step reads everything; a query needs poses and shapes, with their
    // bounds current; SyncTransforms does both.
    enum class SyncFor { Step, Query, All };
    void Sync(SyncFor what);
    void Step(float stepSeconds);
    btDiscreteDynamicsWorld& BulletWorld() { return *m_world; }
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers);
    void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layers, std::vector<RaycastHit>& out);
    void OverlapSphere(Vec3 center, float radius, LayerMask layers, std::vector<Collider*>& out);

    // For the contact tracker: the pair's colliders touched before this step and have no contact
    // points in it. Given an upper bound of their distance after the previous step (infinite
    // when unknown): an upper bound after this one (infinite when it cannot be had without
    // measuring and `mayMeasure` is false), or a negative value when they are no longer within
    // the contact-breaking distance.
    float StillNear(const ColliderRecord& ra, const ColliderRecord& rb, float distanceBefore, bool mayMeasure) const;

    // How the records differ from what a full structural pass would make of the scene now (one
    // line each); empty when they agree. Meant for just after a sync.
    std::string StructureMismatches() const;
    static bool RecordBelow(const SceneObject& object);
    PhysicsWorld::PassCounts StructurePasses() const { return m_passes; }

private:
    // Structure (world_structure.cpp).
    void CreateBullet();
    // What is due: a full pass, or one over the records touched since the last pass. Returns
    // whether it was a full pass.
    bool StructuralPass();
    void FullPass();
    bool LocalPass();
    void Touch(ColliderRecord& rec);
    void Touch(BodyRecord& b);
    template <class Record>
    void TouchRecord(Record& rec, std::vector<Record*>& list);
    void TouchColliders(const SceneObject& object);
    void TouchObject(const SceneObject& object);
    void TouchListenersOf(const SceneObject& object);
    bool InSimulationBelow(const SceneObject& object) const;
    void NeedFullPass() { m_structureDirty = m_fullPassDue = true; }
    void NoteAlone();
    static void ClearAloneAbove(const SceneObject& object);
    void ClearTouched();
    void PlaceWhereWanted(ColliderRecord& rec);
    void SortPullOrder();
    void RenumberPulls(size_t from);
    void TakePullPlaces();
    void NestInAssembly(BodyRecord& b);
    void KeepChildLists();
    void KeepChildList(BodyRecord& b);
    void NoteListeners();
    void NoteListener(ColliderRecord& rec);
    void MarkBodyHeard(BodyRecord& b);
    void DropGoneColliders(bool touchedOnly);
    void DropGoneBodies(bool touchedOnly);
    void ReserveForPlay();
    BodyRecord* NearestBody(const Collider& collider) const;
    void Place(ColliderRecord& rec, BodyRecord* body, Placement placement);
    void Unplace(ColliderRecord& rec, bool leavingSimulation);
    void BuildShape(ColliderRecord& rec);
    void Reshape(ColliderRecord& rec);
    void MakeOwnObject(ColliderRecord& rec);
    void AddBody(BodyRecord& b);
    void RemoveBody(BodyRecord& b);
    void Recentre(BodyRecord& b);
    void ApplyConfig(BodyRecord& b, const BodyConfig& config);
    int GroupOf(const BodyRecord& b) const;
    void ActivatePartners(const btCollisionObject& object);
    void ActivateOverlapping(const btCollisionObject& object);
    static void SetMaterial(btCollisionObject& object, bool custom);
    void RefreshMaterial(BodyRecord& b);

    // Poses, forces and motion (world_sync.cpp).
    void MarkDirty(ColliderRecord& rec);
    void MarkSubtreeMoved(const SceneObject& object, const BodyRecord* carried);
    void MarkOwnerMoved(BodyRecord& b);
    void PushAllBodies(bool fields, bool forQuery);
    void PushListedBodies(bool fields, bool forQuery);
    void ClearFieldsWritten();
    // The world's own writes of a body's fields (the motion a step computed, or kept through a
    // re-centring): no news to the world, so not reported.
    template <class T>
    static void WriteBack(BodyField<T>& field, const T& value) {
        field.m_value = value;
    }
    void MarkNestedMoved(const BodyRecord& b);
    void TakeMovedObjects();
    void SyncCompoundChild(ColliderRecord& rec);
    void PlaceRiders(BodyRecord& b, bool updateBounds);
    // Reads the collider's pose (relative to `owner`, whose lossy scale is given, or in the world
    // without one) into the record; says what changed.
    int PollPose(ColliderRecord& rec, const SceneObject* owner, Vec3 ownerScale);
    int PollPose(ColliderRecord& rec, const SceneObject* owner) {
        return PollPose(rec, owner, owner ? owner->LossyScale() : Vec3(1));
    }
    void PushBody(BodyRecord& b, bool forQuery);
    // The owner's pose as it now is, into Bullet, when it is not the one the world last had.
    void PlaceOwner(BodyRecord& b, const Vec3& position, const Quat& rotation, bool forQuery);
    // PlaceOwner for a turn alone, in the common case of a body awake and turned about its centre
    // of mass where it stands; false, with nothing written, in any other.
    bool TurnInPlace(BodyRecord& b, const Vec3& position, const Quat& rotation);
    // The world moved or wrote the body in Bullet: the next two pulls read it.
    void NoteBodyWritten(const BodyRecord& b) {
        uint8_t& since = m_pullsSinceMoved[b.pullIndex];
        if (since != kDynamicBody) since = 0;
    }
    void PushOwnObject(ColliderRecord& rec, bool forQuery);
    // Listed as stale (once), with its bounds at its pose now, for the queries until the step.
    void NoteStaleBounds(BodyRecord& b) {
        if (!b.boundsStale) {
            b.boundsStale = true;
            m_staleBounds.push_back(&b);
        }
        const btVector3& centre = b.rb->getWorldTransform().getOrigin();
        const btVector3 reach(b.reach, b.reach, b.reach);
        b.staleLow = centre - reach;
        b.staleHigh = centre + reach;
    }
    void ApplyPending(BodyRecord& b, float stepSeconds);
    bool Pull();
    void DeliverEvents();

    btTransform OwnerWorld(const BodyRecord& b) const;
    btTransform WorldTransformOf(const ColliderRecord& rec) const;
    float DampingFor(float drag) const;

    Scene& m_scene;
    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;

    std::vector<std::unique_ptr<ColliderRecord>> m_colliders;  // by id
    std::vector<std::unique_ptr<BodyRecord>> m_bodies;         // by id
    // Child lists of dropped body records, for the next records: arrows come and go all fight.
    std::vector<std::vector<ColliderRecord*>> m_spareChildLists;
    std::vector<BodyRecord*> m_pullOrder;                      // in the world, parents first
    std::vector<BodyRecord*> m_pullScratch;                    // the same in id order, while sorting
    std::vector<size_t> m_depthStarts;                         // by depth, while sorting
    // By place in the pull order: for a kinematic body, the pulls since the world last moved or
    // wrote it (up to kUnmovedTwice); kDynamicBody for the others. Bullet derives a kinematic
    // body's motion from its last two poses, so after two steps without a move each step derives
    // the motion it derived before, which the body holds already: the pull passes it by, and
    // never reads its record. Arrows stuck in the ground are a large share of a fight's bodies.
    static constexpr uint8_t kUnmovedTwice = 2, kDynamicBody = 0xFF;
    std::vector<uint8_t> m_pullsSinceMoved;
    uint32_t m_nextId = 1;
    uint32_t m_step = 0;  // steps taken, for MarkTookPart
    // A structural pass is due, and whether over every record. Most changes in play (a shot
    // made, an arrow stuck or gone, a collider switched) touch a few records, which the world
    // lists; a pass over those alone does what a full one would. A new parent, a body entering or
    // leaving above other physics, or more records touched than m_touchLimit take a full pass.
    bool m_structureDirty = true;
    bool m_fullPassDue = true;
    std::vector<ColliderRecord*> m_touchedColliders;
    std::vector<BodyRecord*> m_touchedBodies;
    size_t m_touchLimit = 0;
    PhysicsWorld::PassCounts m_passes;
    // A local pass's own lists, reused from pass to pass.
    std::vector<BodyRecord*> m_heardDue;  // bodies whose compound changed: heard or not
    std::vector<BodyRecord*> m_entering;
    std::vector<size_t> m_pullGaps;       // places in the pull order of bodies leaving
    // What changed since the last sync, as the scene and the components reported it: objects
    // whose transform code wrote (their subtrees moved), and colliders written or moved.
    std::vector<Ref<SceneObject>> m_moved;
    std::vector<ColliderRecord*> m_dirty;
    // Bodies in the world whose owner moved since the last sync (ownerMoved set), for a query's
    // sync, which has only those to push. A body a full pass adds has ownerMoved set and no place
    // here: the sync after a full pass goes through every body. A local pass lists those it adds.
    std::vector<BodyRecord*> m_ownersMoved;
    // Bodies whose fields code wrote since the last step's sync (fieldsWritten set); a query's
    // sync leaves them for the step's.
    std::vector<BodyRecord*> m_fieldsWritten;
    bool m_recentreDue = true;  // some body's compound changed (membershipDirty or poseDirty)
    std::vector<BodyRecord*> m_forced;  // bodies with queued forces
    // Awake bodies a query's sync moved (boundsStale set), in the order moved. The step brings
    // every awake body's bounds up to date itself; bringing them up to date for the query too
    // cost a second update of each, every frame, for every arrow turned in flight. A query
    // passes over them in the broadphase and meets each by its bounds as they are now.
    std::vector<BodyRecord*> m_staleBounds;
    float m_stepSeconds = 0.02f;
    ContactTracker m_tracker;
    std::vector<ContactBegin> m_begins;  // reused from step to step
    std::vector<PendingEvent> m_events;  // the same
    std::vector<btScalar> m_weights;     // the same, for Recentre
    std::vector<ColliderRecord*> m_overlaps;  // the same, for OverlapSphere
    std::vector<RayHitEntry> m_rayHits;       // the same, for RaycastAll
    std::vector<ColliderRecord*> m_quietStarts;  // records with quietStart, cleared after a step
};

}  // namespace gb::physics_detail
