/*
 * Turns a running Bullet world into plain descriptions, builds a second Bullet world from them,
 * and keeps that copy in step with states recorded from the first. A layout goes straight from
 * DescribeWorld to BareWorld, or through SaveLayout and LoadLayout. StepRecorder hooks the source
 * world's tick callbacks and stores one StepState per tick; BareWorld::Apply puts such a record
 * into the copy but does not step it. Objects are matched by the source world's broadphase ids, so
 * an object must be in its world when it is described. Follow must get the starting layout before
 * the first tick is recorded.
 */
#include "bench/fight/bare_world.hpp"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <LinearMath/btPoolAllocator.h>

#include <chrono>
#include <cstdio>
#include <type_traits>

#include "bench/support/baselines.hpp"

namespace gb::bench {

namespace {

// Returns false for a shape kind that has no description; only the margin has been written by
// then.
bool DescribeShape(const btCollisionShape& shape, BareShapeLayout& out) {
    out.margin = shape.getMargin();
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        out.kind = BareShapeKind::Box;
        // btBoxShape's constructor expects extents that include the margin. A box of half extent
        // 0.5 with margin 0.04 holds 0.46 inside Bullet, and this getter gives back 0.5.
        out.halfExtents = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return true;
    case SPHERE_SHAPE_PROXYTYPE:
        out.kind = BareShapeKind::Sphere;
        out.radius = static_cast<const btSphereShape&>(shape).getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        out.kind = BareShapeKind::Capsule;
        out.radius = capsule.getRadius();
        out.halfHeight = capsule.getHalfHeight();
        out.upAxis = capsule.getUpAxis();
        return true;
    }
    default: return false;
    }
}

std::unique_ptr<btCollisionShape> MakeShape(const BareShapeLayout& s) {
    std::unique_ptr<btConvexInternalShape> shape;
    switch (s.kind) {
    case BareShapeKind::Box: shape = std::make_unique<btBoxShape>(s.halfExtents); break;
    // Bullet treats a sphere's radius as its margin, and a capsule's likewise, so only the box
    // goes on to setMargin.
    case BareShapeKind::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case BareShapeKind::Capsule:
        // The constructors take the whole length between the cap centres, while the description
        // holds half of it: halfHeight 0.5 is passed as 1.0.
        if (s.upAxis == 0) shape = std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfHeight);
        else if (s.upAxis == 2) shape = std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfHeight);
        else shape = std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfHeight);
        return shape;
    }
    shape->setMargin(s.margin);  // a box keeps its extents, margin included
    return shape;
}

}  // namespace

// The handle exists only while the object is in a world; an object not yet added, or already
// removed, has none to read.
int IdOf(const btCollisionObject& object) { return object.getBroadphaseHandle()->m_uniqueId; }

// Bullet raises a compound's revision when children are added or removed, so a changed number
// tells Record to describe the object again. Other shapes give a constant -1 and are described
// once.
int RevisionOf(const btCollisionObject& object) {
    const btCollisionShape& shape = *object.getCollisionShape();
    return shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE ? static_cast<const btCompoundShape&>(shape).getUpdateRevision()
                                                             : -1;
}

// Returns how many shapes could not be described; those are left out of `children`. The lists are
// cleared, not replaced, so a reused layout keeps its room. For an object that is not a rigid body
// the mass, velocity and damping fields keep what `s` held before, so `rigid` must be checked
// before reading them.
int DescribeObject(btDiscreteDynamicsWorld& world, const btCollisionObject& o, BareObjectLayout& s) {
    int unsupported = 0;
    s.id = IdOf(o);
    s.revision = RevisionOf(o);
    s.children.clear();
    s.ignoredWith.clear();
    const btCollisionShape& shape = *o.getCollisionShape();
    s.compound = shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
    if (s.compound) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int k = 0; k < compound.getNumChildShapes(); ++k) {
            BareChildLayout child{compound.getChildTransform(k), {}};
            if (DescribeShape(*compound.getChildShape(k), child.shape)) s.children.push_back(child);
            else ++unsupported;
        }
    } else {
        // A lone shape is stored as a single child at the identity, so both cases share one list
        // and MakeShapes can read children[0].
        BareChildLayout own{btTransform::getIdentity(), {}};
        if (DescribeShape(shape, own.shape)) s.children.push_back(own);
        else ++unsupported;
    }
    s.pose = o.getWorldTransform();
    s.friction = o.getFriction();
    s.restitution = o.getRestitution();
    s.rollingFriction = o.getRollingFriction();
    // The engine's material callback reads its own records; the bare world has the default
    // materials the callback would give (the level uses no others).
    s.collisionFlags = o.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    s.activation = o.getActivationState();
    s.deactivationTime = o.getDeactivationTime();
    s.group = o.getBroadphaseHandle()->m_collisionFilterGroup;
    s.mask = o.getBroadphaseHandle()->m_collisionFilterMask;
    s.rigid = false;
    if (const btRigidBody* rb = btRigidBody::upcast(&o)) {
        s.rigid = true;
        // Bullet keeps inverses, with 0 for a mass or an axis that cannot be moved. The
        // constructor wants the plain values and spells the same thing as 0, so an inverse of 0.5
        // becomes 2 and an inverse of 0 stays 0.
        s.mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
        const btVector3 inv = rb->getInvInertiaDiagLocal();
        s.inertia = {inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0};
        s.linearVelocity = rb->getLinearVelocity();
        s.angularVelocity = rb->getAngularVelocity();
        s.linearFactor = rb->getLinearFactor();
        s.angularFactor = rb->getAngularFactor();
        s.gravity = rb->getGravity();
        s.linearDamping = rb->getLinearDamping();
        s.angularDamping = rb->getAngularDamping();
        s.linearSleep = rb->getLinearSleepingThreshold();
        s.angularSleep = rb->getAngularSleepingThreshold();
        s.bodyFlags = rb->getFlags();
    }
    // The objects Bullet's own test lets it meet and the engine's dispatcher refuses: its assembly.
    auto* dispatcher = static_cast<btCollisionDispatcher*>(world.getDispatcher());
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* other = objects[i];
        // The qualified call skips the virtual override and gives Bullet's own answer; the second
        // call goes through the override. Pairs that Bullet refuses by itself, by filter for
        // example, are not listed, since the copy's plain dispatcher refuses them too.
        if (other != &o && dispatcher->btCollisionDispatcher::needsCollision(&o, other) &&
            !dispatcher->needsCollision(&o, other))
            s.ignoredWith.push_back(IdOf(*other));
    }
    return unsupported;
}

BareWorldLayout DescribeWorld(btDiscreteDynamicsWorld& world) {
    BareWorldLayout layout;
    layout.gravity = world.getGravity();
    auto* dispatcher = static_cast<btCollisionDispatcher*>(world.getDispatcher());
    // Both casts are unchecked: the world must have been built with a btCollisionDispatcher, or a
    // class derived from it, over a btDefaultCollisionConfiguration.
    auto* configuration = static_cast<btDefaultCollisionConfiguration*>(dispatcher->getCollisionConfiguration());
    // The pool sizes are carried over so that the copy runs out of pooled room, and turns to the
    // heap, at the same point as the source.
    layout.manifoldPool = configuration->getPersistentManifoldPool()->getMaxCount();
    layout.algorithmPool = configuration->getCollisionAlgorithmPool()->getMaxCount();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    // The order of the world's array is kept, and BareWorld adds its objects in that same order.
    layout.objects.resize(static_cast<size_t>(objects.size()));
    for (int i = 0; i < objects.size(); ++i)
        layout.unsupportedShapes += DescribeObject(world, *objects[i], layout.objects[static_cast<size_t>(i)]);
    return layout;
}

void TickClock::TickBegins(btDynamicsWorld* world, btScalar) {
    // Counting is paused around the clock so that its own instructions do not show up in the
    // tick's count.
    PauseInstructions();
    static_cast<TickClock*>(world->getWorldUserInfo())->Start();
    ResumeInstructions();
}

void TickClock::TickEnds(btDynamicsWorld* world, btScalar) {
    PauseInstructions();
    static_cast<TickClock*>(world->getWorldUserInfo())->Stop();
    ResumeInstructions();
}

BareWorld::BareWorld(const BareWorldLayout& layout) {
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = layout.manifoldPool;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = layout.algorithmPool;
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                        m_configuration.get());
    m_world->setGravity(layout.gravity);
    // The step then refreshes the bounding boxes of active objects only, so Apply and Reshape
    // update the box themselves after moving or changing an object that may be asleep or static.
    m_world->setForceUpdateAllAabbs(false);
    // Its ticks timed as the recorder times the game's.
    m_world->setInternalTickCallback(&TickClock::TickBegins, &m_tick, true);
    // Bullet keeps one user pointer for both callbacks, so both registrations must pass the same
    // object; a different pointer here would reach TickBegins as well.
    m_world->setInternalTickCallback(&TickClock::TickEnds, &m_tick, false);
    // Leaves room for as many objects again to be made during Apply.
    m_entries.reserve(2 * layout.objects.size());
    for (const BareObjectLayout& s : layout.objects) Make(s);
    // A second pass, because Ignore skips ids that have no entry yet.
    for (const BareObjectLayout& s : layout.objects) Ignore(s.id, s.ignoredWith);
}

BareWorld::~BareWorld() {
    // Bullet's world holds plain pointers and still touches the objects left in it while it is
    // destroyed, so each one is taken out while both sides exist.
    for (auto& [id, entry] : m_entries) {
        if (auto* rb = btRigidBody::upcast(entry.object.get())) m_world->removeRigidBody(rb);
        else m_world->removeCollisionObject(entry.object.get());
    }
}

BareWorld::Entry* BareWorld::Find(int id) {
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : &found->second;
}

namespace {

// The compound's children as described, each shape kept in `shapes`.
void AddChildShapes(btCompoundShape& compound, const BareObjectLayout& s, std::vector<std::unique_ptr<btCollisionShape>>& shapes) {
    for (const BareChildLayout& c : s.children) {
        shapes.push_back(MakeShape(c.shape));
        // The compound does not own its children: `shapes` has to outlive it or be emptied only
        // after the children are detached.
        compound.addChildShape(c.local, shapes.back().get());
    }
}

// Returns the shape for the object to use; `shapes` keeps ownership. For a compound the children
// go in first and the compound last, an order Reshape depends on.
btCollisionShape* MakeShapes(const BareObjectLayout& s, std::vector<std::unique_ptr<btCollisionShape>>& shapes) {
    if (!s.compound) {
        // An object whose only shape could not be described gets a tiny sphere, so that it still
        // exists under its id.
        shapes.push_back(s.children.empty() ? std::make_unique<btSphereShape>(0.01f) : MakeShape(s.children[0].shape));
        return shapes.back().get();
    }
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.children.size()));
    AddChildShapes(*compound, s, shapes);
    shapes.push_back(std::move(compound));
    return shapes.back().get();
}

}  // namespace

// The id must not be in the table yet; Apply calls this only after Find came back empty.
BareWorld::Entry& BareWorld::Make(const BareObjectLayout& s) {
    Entry& entry = m_entries[s.id];
    btCollisionShape* shape = MakeShapes(s, entry.shapes);
    if (s.rigid) {
        // With no motion state the body takes its first pose from m_startWorldTransform.
        btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, shape, s.inertia);
        info.m_startWorldTransform = s.pose;
        info.m_friction = s.friction;
        info.m_restitution = s.restitution;
        info.m_rollingFriction = s.rollingFriction;
        info.m_linearDamping = s.linearDamping;
        info.m_angularDamping = s.angularDamping;
        info.m_linearSleepingThreshold = s.linearSleep;
        info.m_angularSleepingThreshold = s.angularSleep;
        auto body = std::make_unique<btRigidBody>(info);
        // Both sets of flags go in before addRigidBody, which reads them to decide whether the
        // body is static and whether it gets the world's gravity.
        body->setCollisionFlags(s.collisionFlags);
        body->setFlags(s.bodyFlags);
        body->setLinearFactor(s.linearFactor);
        body->setAngularFactor(s.angularFactor);
        body->setLinearVelocity(s.linearVelocity);
        body->setAngularVelocity(s.angularVelocity);
        m_world->addRigidBody(body.get(), s.group, s.mask);
        // addRigidBody may have overwritten the gravity with the world's and put a static body to
        // sleep, so the recorded gravity and activation are set after it. The activation is forced
        // because setActivationState will not leave the states that disable deactivation or
        // simulation.
        body->setGravity(s.gravity);
        body->forceActivationState(s.activation);
        body->setDeactivationTime(s.deactivationTime);
        entry.object = std::move(body);
    } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(s.pose);
        object->setInterpolationWorldTransform(s.pose);
        object->setCollisionFlags(s.collisionFlags);
        object->setFriction(s.friction);
        object->setRestitution(s.restitution);
        object->setRollingFriction(s.rollingFriction);
        m_world->addCollisionObject(object.get(), s.group, s.mask);
        object->forceActivationState(s.activation);
        entry.object = std::move(object);
    }
    return entry;
}

// The pairs of one assembly never collide, both ways round, as the engine's dispatcher has it.
void BareWorld::Ignore(int id, const std::vector<int>& ids) {
    Entry* entry = Find(id);
    if (!entry) return;
    for (const int otherId : ids) {
        Entry* other = Find(otherId);
        // Ids the copy does not have are passed over, as is the object itself.
        if (!other || other == entry) continue;
        entry->object->setIgnoreCollisionCheck(other->object.get(), true);
        other->object->setIgnoreCollisionCheck(entry->object.get(), true);
        // Each mark is noted on both sides, so removing either object can undo it. When A lists B
        // and B lists A, the pair is marked twice and noted twice, and Remove then undoes it
        // twice.
        entry->ignoredWith.push_back(otherId);
        other->ignoredWith.push_back(id);
    }
}

// A compound whose children changed: the copy's children are made anew, and its mass with them.
void BareWorld::Reshape(Entry& entry, const BareObjectLayout& s) {
    btCollisionObject& o = *entry.object;
    const bool rigid = btRigidBody::upcast(&o) != nullptr;
    // Handles only a compound that stays a compound on the same kind of object; in other cases the
    // copy keeps its old shape.
    if (!s.compound || o.getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || rigid != s.rigid) return;
    auto& compound = static_cast<btCompoundShape&>(*o.getCollisionShape());
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // MakeShapes put the compound last. It is moved out before the clear, which would otherwise
    // free the shape the object is using, and goes back to the end so that the next Reshape finds
    // it there.
    std::unique_ptr<btCollisionShape> kept = std::move(entry.shapes.back());
    entry.shapes.clear();
    AddChildShapes(compound, s, entry.shapes);
    entry.shapes.push_back(std::move(kept));
    if (auto* rb = btRigidBody::upcast(&o)) {
        rb->setMassProps(s.mass, s.inertia);
        // setMassProps changes the local inertia only; the world-space tensor used by the solver
        // has to be worked out again from it.
        rb->updateInertiaTensor();
    }
    m_world->updateSingleAabb(&o);
}

void BareWorld::Remove(int id) {
    Entry* entry = Find(id);
    if (!entry) return;
    btCollisionObject* o = entry->object.get();
    // The partners hold plain pointers to this object, so their marks are cleared before it is
    // freed. This id stays in their own lists, where Find later returns nothing for it.
    for (const int other : entry->ignoredWith)
        if (Entry* e = Find(other)) e->object->setIgnoreCollisionCheck(o, false);
    if (auto* rb = btRigidBody::upcast(o)) m_world->removeRigidBody(rb);
    else m_world->removeCollisionObject(o);
    m_entries.erase(id);
}

namespace {

// Counts and times the structural work of an Apply, which the caller does not count.
class StructureWork {
public:
    // Counting must be paused when this is made, and is paused again when it ends. The clock is
    // read before counting resumes and after it stops, so the reads are not counted. Times add up
    // in `seconds`, so one Apply can open several of these.
    explicit StructureWork(double& seconds) : m_seconds(seconds), m_start(std::chrono::steady_clock::now()) {
        ResumeInstructions();
    }
    ~StructureWork() {
        PauseInstructions();
        m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    StructureWork(const StructureWork&) = delete;
    StructureWork& operator=(const StructureWork&) = delete;

private:
    double& m_seconds;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

// Brings the copy to one recorded state: objects are made, reshaped, moved or removed as needed.
// Returns the seconds spent on making, reshaping and removing, without the plain copying of poses
// and velocities.
double BareWorld::Apply(const StepState& state) {
    // Each call has its own number. Objects named in the state are stamped with it, and an entry
    // still carrying an older number at the end is no longer in the source world.
    ++m_applied;
    double structureSeconds = 0;
    for (const ObjectState& s : state.objects) {
        Entry* entry = Find(s.id);
        // A layout comes with an object only when Record saw it as new or its compound as changed.
        if (s.layout >= 0) {
            const BareObjectLayout& layout = state.layouts[static_cast<size_t>(s.layout)];
            const StructureWork work(structureSeconds);
            if (entry) {
                Reshape(*entry, layout);
            } else {
                Make(layout);
                // A partner made later in this same step is not found here, but its own list names
                // this object, so the pair is joined when that partner is made.
                Ignore(layout.id, layout.ignoredWith);
                entry = Find(s.id);
            }
        }
        if (!entry) continue;  // made after the copy, and not followed
        entry->seen = m_applied;
        btCollisionObject& o = *entry->object;
        btRigidBody* rb = btRigidBody::upcast(&o);
        if (!rb || rb->isStaticOrKinematicObject()) {
            // Moved by the game: the step derives a kinematic body's motion from the move.
            if (o.getWorldTransform() == s.pose) continue;
            o.setWorldTransform(s.pose);
            // A kinematic body keeps its old interpolation pose, because Bullet gets its velocity
            // from the distance between that pose and the new one. A plain collision object has no
            // velocity to derive, so both poses move together.
            if (!rb) o.setInterpolationWorldTransform(s.pose);
            m_world->updateSingleAabb(&o);
            continue;
        }
        // Dynamic bodies are overwritten at every step, so the copy's own drift is not carried
        // into the next one. This call also refreshes the interpolation pose and the world-space
        // inertia.
        rb->setCenterOfMassTransform(s.pose);
        rb->setLinearVelocity(s.linearVelocity);
        rb->setAngularVelocity(s.angularVelocity);
        rb->forceActivationState(s.activation);
        rb->setDeactivationTime(s.deactivationTime);
        // Applied forces add up in Bullet, so the sums start from zero before the recorded ones go
        // in.
        rb->clearForces();
        // The step adds gravity to the bodies awake, as it did in the recorded world.
        rb->applyCentralForce(rb->isActive() ? s.force - rb->getGravity() : s.force);
        rb->applyTorque(s.torque);
    }
    // What the recorded world no longer has, the game took out.
    m_gone.clear();
    // The ids are collected first because Remove erases from m_entries, which must not happen
    // while it is being walked.
    for (const auto& [id, entry] : m_entries)
        if (entry.seen != m_applied) m_gone.push_back(id);
    if (!m_gone.empty()) {
        // The block ends this timer before the return below reads structureSeconds; without it the
        // removal time would be lost.
        const StructureWork work(structureSeconds);
        for (const int id : m_gone) Remove(id);
    }
    return structureSeconds;
}

namespace {
// Differs from the -1 of a shape that is no compound and from a compound's revision, which counts
// upwards, so an id not seen before always compares as changed.
constexpr int kUnknown = -2;
constexpr size_t kLayoutsPerStep = 16, kChildrenRoom = 256, kIdRoom = 1 << 16;
}  // namespace

// Sets aside the room for all steps at once, so that Record can fill it without allocating during
// a tick. With 40 objects in the world, each step has room for 2 * 40 + 64 = 144.
StepRecorder::StepRecorder(btDiscreteDynamicsWorld& world, int steps) : m_world(world) {
    m_steps.resize(static_cast<size_t>(steps));
    for (StepState& step : m_steps) {
        step.objects.reserve(static_cast<size_t>(2 * world.getNumCollisionObjects() + 64));
        step.layouts.resize(kLayoutsPerStep);
        for (BareObjectLayout& layout : step.layouts) {
            layout.children.reserve(kChildrenRoom);
            layout.ignoredWith.reserve(2 * kChildrenRoom);
        }
    }
    m_world.setInternalTickCallback(&StepRecorder::PreTick, this, true);
    // The same user pointer as above, since Bullet keeps only one. The world has one slot for each
    // callback, so a second recorder on it would replace this one.
    m_world.setInternalTickCallback(&StepRecorder::PostTick, this, false);
}

StepRecorder::~StepRecorder() {
    // The world may go on stepping after the recorder is gone and would otherwise call into a
    // destroyed object.
    m_world.setInternalTickCallback(nullptr, nullptr, true);
    m_world.setInternalTickCallback(nullptr, nullptr, false);
}

// Marks the objects of `start` as known, so that Record describes only later arrivals and changed
// compounds. Without this call the table is empty and every object counts as unfollowed. If the
// highest id is 300, the table covers ids up to 300 + 65536 - 1 = 65835.
void StepRecorder::Follow(const BareWorldLayout& start) {
    int top = 0;
    for (const BareObjectLayout& s : start.objects) top = std::max(top, s.id);
    m_revisions.assign(static_cast<size_t>(top) + kIdRoom, kUnknown);
    for (const BareObjectLayout& s : start.objects) m_revisions[static_cast<size_t>(s.id)] = s.revision;
}

void StepRecorder::PreTick(btDynamicsWorld* world, btScalar) {
    PauseInstructions();
    const auto start = std::chrono::steady_clock::now();
    auto& recorder = *static_cast<StepRecorder*>(world->getWorldUserInfo());
    recorder.Record();
    // The time spent recording is kept apart, and the tick's clock starts only after it, so
    // recording does not lengthen the measured tick.
    recorder.m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    recorder.m_tick.Start();
    ResumeInstructions();
}

void StepRecorder::PostTick(btDynamicsWorld* world, btScalar) {
    PauseInstructions();
    static_cast<StepRecorder*>(world->getWorldUserInfo())->m_tick.Stop();
    ResumeInstructions();
}

void StepRecorder::Record() {
    // Once all steps are used, later ticks go unrecorded.
    if (m_count >= static_cast<int>(m_steps.size())) return;
    StepState& step = m_steps[static_cast<size_t>(m_count++)];
    step.objects.clear();
    step.layoutCount = 0;
    step.unfollowed = 0;
    const btCollisionObjectArray& objects = m_world.getCollisionObjectArray();
    // Stops at the reserved room instead of growing the list. Objects past it are missing from the
    // step, and Apply removes from the copy whatever a step does not hold.
    for (int i = 0; i < objects.size() && step.objects.size() < step.objects.capacity(); ++i) {
        const btCollisionObject& o = *objects[i];
        ObjectState& s = step.objects.emplace_back();
        s.id = IdOf(o);
        // New to the copy, or its compound changed: described while it is there to read, in the
        // room made for it (a description too big for the room is left out).
        const size_t id = static_cast<size_t>(s.id);
        const int revision = RevisionOf(o);
        if (id < m_revisions.size() && m_revisions[id] != revision) {
            BareObjectLayout& layout = step.layouts[static_cast<size_t>(step.layoutCount)];
            const auto* compound = static_cast<const btCompoundShape*>(o.getCollisionShape());
            // The count is tested first, so the capacities are read only for a slot that exists.
            // `compound` is meaningful only when the revision is not -1, hence the test in front
            // of its use.
            const bool fits = step.layoutCount < static_cast<int>(step.layouts.size()) &&
                              (revision < 0 || static_cast<size_t>(compound->getNumChildShapes()) <= layout.children.capacity()) &&
                              static_cast<size_t>(objects.size()) <= layout.ignoredWith.capacity();
            if (fits) {
                DescribeObject(m_world, o, layout);
                s.layout = step.layoutCount++;
                // Updated only after a description was stored, so an object that did not fit is
                // tried again at the next tick. If 20 small objects appear in one tick, 16 are
                // described and 4 counted as unfollowed; those 4 still differ from the table next
                // time and are described then.
                m_revisions[id] = revision;
            } else {
                ++step.unfollowed;
            }
        } else if (id >= m_revisions.size()) {
            // An id beyond the table from Follow has nowhere to keep a revision, so it is counted
            // at every tick and never described.
            ++step.unfollowed;
        }
        s.pose = o.getWorldTransform();
        s.activation = o.getActivationState();
        s.deactivationTime = o.getDeactivationTime();
        if (const btRigidBody* rb = btRigidBody::upcast(&o)) {
            s.linearVelocity = rb->getLinearVelocity();
            s.angularVelocity = rb->getAngularVelocity();
            s.force = rb->getTotalForce();
            s.torque = rb->getTotalTorque();
        }
    }
}

// Adds up the height of every object in the copy, static ones included; an empty world gives 0.
double BareWorld::HeightSum() const {
    double sum = 0;
    for (const auto& [id, entry] : m_entries) sum += entry.object->getWorldTransform().getOrigin().y();
    return sum;
}

// The description as a flat file: counts, then each object's plain fields and children.
namespace {

// Writes the value's bytes as they lie in memory, so a file can be read back only by a build with
// the same type sizes, padding and byte order.
template <class T>
void Put(std::FILE* f, const T& value) {
    // Bullet's vectors and transforms are plain floats behind their own copy constructors.
    static_assert(std::is_standard_layout_v<T>);
    std::fwrite(&value, sizeof value, 1, f);
}
template <class T>
bool Get(std::FILE* f, T& value) {
    return std::fread(&value, sizeof value, 1, f) == 1;
}

}  // namespace

// The order of the writes is the format: LoadLayout reads the same fields in the same order, so a
// change here needs the matching change there. unsupportedShapes is not stored.
bool SaveLayout(const BareWorldLayout& layout, const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    Put(f, layout.gravity);
    Put(f, layout.manifoldPool);
    Put(f, layout.algorithmPool);
    Put(f, layout.objects.size());
    for (const BareObjectLayout& s : layout.objects) {
        Put(f, s.children.size());
        for (const BareChildLayout& c : s.children) Put(f, c);
        Put(f, s.ignoredWith.size());
        for (const int id : s.ignoredWith) Put(f, id);
        BareObjectLayout plain = s;
        plain.children.clear();
        plain.ignoredWith.clear();
        // The fields after the lists, as one block each.
        Put(f, plain.id);
        Put(f, plain.revision);
        Put(f, plain.rigid);
        Put(f, plain.compound);
        Put(f, plain.pose);
        Put(f, plain.mass);
        Put(f, plain.inertia);
        Put(f, plain.linearVelocity);
        Put(f, plain.angularVelocity);
        Put(f, plain.linearFactor);
        Put(f, plain.angularFactor);
        Put(f, plain.gravity);
        // LoadLayout takes these apart by position, friction being scalars[2] for example, and its
        // arrays must have the same lengths, 8 here and 5 for the ints, or everything read
        // afterwards is shifted.
        const btScalar scalars[] = {plain.linearDamping, plain.angularDamping, plain.friction, plain.restitution,
                                    plain.rollingFriction, plain.linearSleep, plain.angularSleep, plain.deactivationTime};
        Put(f, scalars);
        const int ints[] = {plain.collisionFlags, plain.bodyFlags, plain.activation, plain.group, plain.mask};
        Put(f, ints);
    }
    return std::fclose(f) == 0;
}

// Objects are appended, so `layout` should come in empty. When a read falls short the result is
// false, and `layout` keeps the header and the objects completed until then.
bool LoadLayout(BareWorldLayout& layout, const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    size_t count = 0;
    bool ok = Get(f, layout.gravity) && Get(f, layout.manifoldPool) && Get(f, layout.algorithmPool) && Get(f, count);
    for (size_t i = 0; ok && i < count; ++i) {
        BareObjectLayout s;
        size_t children = 0;
        ok = Get(f, children);
        // Grows one child at a time, so a wrong count ends at the first failed read instead of
        // reserving room for it up front.
        for (size_t k = 0; ok && k < children; ++k) ok = Get(f, s.children.emplace_back());
        size_t ignored = 0;
        ok = ok && Get(f, ignored);
        for (size_t k = 0; ok && k < ignored; ++k) ok = Get(f, s.ignoredWith.emplace_back());
        btScalar scalars[8];
        int ints[5];
        ok = ok && Get(f, s.id) && Get(f, s.revision) && Get(f, s.rigid) && Get(f, s.compound) && Get(f, s.pose) && Get(f, s.mass) && Get(f, s.inertia) &&
             Get(f, s.linearVelocity) && Get(f, s.angularVelocity) && Get(f, s.linearFactor) &&
             Get(f, s.angularFactor) && Get(f, s.gravity) && Get(f, scalars) && Get(f, ints);
        if (!ok) break;
        s.linearDamping = scalars[0], s.angularDamping = scalars[1], s.friction = scalars[2], s.restitution = scalars[3];
        s.rollingFriction = scalars[4], s.linearSleep = scalars[5], s.angularSleep = scalars[6];
        s.deactivationTime = scalars[7];
        s.collisionFlags = ints[0], s.bodyFlags = ints[1], s.activation = ints[2], s.group = ints[3], s.mask = ints[4];
        layout.objects.push_back(std::move(s));
    }
    std::fclose(f);
    return ok;
}

}  // namespace gb::bench
