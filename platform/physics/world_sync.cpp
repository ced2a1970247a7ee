// The per-step side of the world: taking in what changed since the last step, pushing poses and
// motion into Bullet, applying queued forces, and pulling the results back.
//
// What changed is reported, never searched for: the scene reports the objects whose transform
// code wrote (SceneSystem::TransformChanged), structural changes and activation; the configured
// fields of colliders and bodies report their writes (ReportedField). A sync looks at the
// colliders below the moved objects and the written ones, and at the bodies whose owner moved or
// whose fields were written; a body at rest that code leaves alone costs a step nothing here.
// One write is not reported: a body turned through its own SetRotation (an arrow, every frame)
// is placed in Bullet at once, when nothing else is due to look at it (TurnBodyNow).
#include <algorithm>
#include <cassert>

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/world_impl.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb::physics_detail {

void WorldImpl::MarkDirty(ColliderRecord& rec) {
    if (rec.dirty) return;
    rec.dirty = true;
    m_dirty.push_back(&rec);
}

void WorldImpl::BodyFieldsWritten(PhysicsBody& body) {
    BodyRecord* b = body.m_record;
    if (!b || b->fieldsWritten) return;
    b->fieldsWritten = true;
    m_fieldsWritten.push_back(b);
}

void WorldImpl::ForcesQueued(PhysicsBody& body) {
    BodyRecord& b = *body.m_record;
    if (b.pending) return;
    b.pending = true;
    m_forced.push_back(&b);
}

// The object and everything below it moved: their colliders are read again, their bodies'
// owners have a new pose. The colliders of a body whose owner moved (and kept its scale) keep
// their place in the body, and are not read again: an arrow turned in flight costs its body's
// push alone.
void WorldImpl::MarkSubtreeMoved(const SceneObject& object, const BodyRecord* carried) {
    for (const auto& c : object.Components()) {
        if (!(c->HookMask() & kRolePhysics)) continue;
        // A physics component is a body or a collider (PhysicsBody is final: a key compare).
        if (auto* body = detail::ComponentAs<PhysicsBody>(c.get())) {
            if (body->m_record) MarkOwnerMoved(*body->m_record);
        } else if (ColliderRecord* rec = static_cast<Collider*>(c.get())->m_record) {
            if (!(rec->body == carried && rec->placement == Placement::Compound)) MarkDirty(*rec);
        }
    }
    for (const SceneObject* child : object.Children()) MarkSubtreeMoved(*child, carried);
}

void WorldImpl::MarkOwnerMoved(BodyRecord& b) {
    if (b.ownerMoved) return;  // listed already, or every body is due a look
    b.ownerMoved = true;
    m_ownersMoved.push_back(&b);
}

void WorldImpl::MarkNestedMoved(const BodyRecord& b) {
    for (BodyRecord* nested : b.nested) {
        MarkOwnerMoved(*nested);
        MarkNestedMoved(*nested);
    }
}

void WorldImpl::TakeMovedObjects() {
    for (const Ref<SceneObject>& ref : m_moved) {
        SceneObject* object = ref.Get();
        if (!object) continue;
        const auto* body = object->ScaleWritten() ? nullptr : object->GetComponent<PhysicsBody>();
        BodyRecord* carried = body && body->m_record && body->m_record->inWorld ? body->m_record : nullptr;
        object->TakeTransformReport();
        if (carried && carried->alone) {
            // Nothing physical below: the body's colliders ride in it, its triggers are placed anew.
            MarkOwnerMoved(*carried);
            for (ColliderRecord* rider : carried->riders) MarkDirty(*rider);
            continue;
        }
        MarkSubtreeMoved(*object, carried);
    }
    m_moved.clear();
}

// The pose of a collider's shape (centre included): in the owner body's frame, unscaled, when it
// has one; in the world otherwise. Walks up from the collider's object through local transforms
// only, which is cheap for the usual direct child.
int WorldImpl::PollPose(ColliderRecord& rec, const SceneObject* owner, Vec3 ownerScale) {
    const Collider& c = *rec.collider;
    const SceneObject& object = c.Object();
    const ColliderGeometry geometry = c.Geometry();
    Vec3 position, scale;
    Quat rotation;
    if (owner) {
        position = geometry.center;
        rotation = kIdentityQuat;
        scale = Vec3(1);
        for (const SceneObject* o = &object; o != owner; o = o->Parent()) {
            position = o->LocalRotation() * (o->LocalScale() * position) + o->LocalPosition();
            rotation = o->LocalRotation() * rotation;
            scale *= o->LocalScale();
        }
        position *= ownerScale;
        scale *= ownerScale;
    } else {
        position = object.TransformPoint(geometry.center);
        rotation = object.Rotation();
        scale = object.LossyScale();
    }
    int change = kSame;
    if (geometry != rec.geometry || scale != rec.scale) change |= kReshaped;
    if (position != rec.position || rotation != rec.rotation) change |= kMoved;
    rec.position = position;
    rec.rotation = rotation;
    rec.scale = scale;
    // The material is read here too; it needs no rebuild.
    if (c.friction != rec.friction || c.bounciness != rec.bounciness) {
        rec.friction = c.friction;
        rec.bounciness = c.bounciness;
        if (rec.object) SetMaterial(*rec.object, !rec.trigger && !rec.DefaultMaterial());
        else if (rec.body && rec.body->rb) RefreshMaterial(*rec.body);
    }
    return change;
}

void WorldImpl::SyncCompoundChild(ColliderRecord& rec) {
    const int change = PollPose(rec, &rec.body->body->Object());
    if (change & kReshaped) Reshape(rec);
    else if (change & kMoved) rec.body->poseDirty = m_recentreDue = true;
}

// A trigger rides on its body: it goes where the body's object is.
void WorldImpl::PlaceRiders(BodyRecord& b, bool updateBounds) {
    for (ColliderRecord* rec : b.riders) {
        btCollisionObject& o = *rec->object;
        o.setWorldTransform(ToBt(b.ownerPosition, b.ownerRotation) * rec->Local());
        if (updateBounds) m_world->updateSingleAabb(&o);
    }
}

namespace {

// Whether the body's fields are as the world last applied or wrote them.
bool FieldsAsSynced(const PhysicsBody& body, const BodyRecord& b) {
    const BodyConfig& c = b.applied;
    return body.mass == c.mass && body.isKinematic == c.kinematic && body.useGravity == c.gravity &&
           body.drag == c.drag && body.angularDrag == c.angularDrag && body.freezePosition == c.freezePosition &&
           body.freezeRotation == c.freezeRotation && body.velocity == b.syncedVelocity &&
           body.angularVelocity == b.syncedAngularVelocity;
}

}  // namespace

// Fields code has not written since the last step's sync are as the world last applied or wrote
// them (every write of a body's field is reported): only a written body's are read.
void WorldImpl::PushBody(BodyRecord& b, bool forQuery) {
    PhysicsBody& body = *b.body;
    assert(b.fieldsWritten || FieldsAsSynced(body, b));
    if (!b.ownerMoved && (!b.fieldsWritten || FieldsAsSynced(body, b))) return;
    NoteBodyWritten(b);
    if (b.fieldsWritten) {
        const BodyConfig config = ReadConfig(body);
        if (config != b.applied) {
            // Switching between kinematic and dynamic takes the body out of the world and back.
            if (config.kinematic != b.applied.kinematic) {
                Touch(b);
                return;
            }
            ApplyConfig(b, config);
        }
    }
    if (b.ownerMoved) {
        b.ownerMoved = false;
        const SceneObject& owner = body.Object();
        PlaceOwner(b, owner.Position(), owner.Rotation(), forQuery);
    }
    if (!b.Dynamic() || !b.fieldsWritten) return;
    btRigidBody& rb = *b.rb;
    if (body.velocity != b.syncedVelocity) {
        rb.setLinearVelocity(ToBt(body.velocity) * rb.getLinearFactor());
        rb.activate();
        b.syncedVelocity = body.velocity;
    }
    if (body.angularVelocity != b.syncedAngularVelocity) {
        rb.setAngularVelocity(ToBt(body.angularVelocity) * rb.getAngularFactor());
        rb.activate();
        b.syncedAngularVelocity = body.angularVelocity;
    }
}

void WorldImpl::PlaceOwner(BodyRecord& b, const Vec3& position, const Quat& rotation, bool forQuery) {
    const bool turned = rotation != b.ownerRotation;
    if (!turned && position == b.ownerPosition) return;
    b.ownerPosition = position;
    b.ownerRotation = rotation;
    btRigidBody& rb = *b.rb;
    // A kinematic body follows its object: Bullet turns the move into the body's velocity.
    // A dynamic body moved by code is teleported. Its inertia in the world stays that of its pose
    // after the last step, as Bullet leaves it, unless a re-centring since then worked it out at
    // the pose it is now turned from: then it is worked out again here. So the inertia the step
    // meets is the same whether the re-centring came before the turn or after it.
    const btVector3 origin = rb.getWorldTransform().getOrigin();
    if (b.comAtOwner && origin.x() == position.x && origin.y() == position.y && origin.z() == position.z) {
        // Turned about its centre of mass where it stands, as an arrow in flight: the origin is
        // already the one the whole pose would write, so the pose is written without building it.
        const btMatrix3x3 basis(ToBt(rotation));
        rb.getWorldTransform().setBasis(basis);
        if (b.Dynamic()) {
            rb.getInterpolationWorldTransform().setBasis(basis);
            rb.getInterpolationWorldTransform().setOrigin(origin);
        }
    } else {
        const btTransform target = b.comAtOwner ? ToBt(position, rotation) : ToBt(position, rotation) * b.comFromOwner;
        rb.setWorldTransform(target);
        if (b.Dynamic()) rb.setInterpolationWorldTransform(target);
    }
    if (b.Dynamic()) {
        if (turned && b.recentredAfterStep == m_step) rb.updateInertiaTensor();
        rb.activate();
    }
    if (!rb.isActive()) {
        m_world->updateSingleAabb(&rb);  // the step leaves a sleeper's bounds alone
    } else if (forQuery) {
        NoteStaleBounds(b);
    }
    if (!b.riders.empty()) PlaceRiders(b, forQuery);
}

// What PlaceOwner writes for such a turn, without its tests for the cases it cannot be: an arrow
// in flight is turned so every frame. A body asleep (woken and given its bounds at once), one
// re-centred since the step (its inertia worked out again), one carrying riders or moved off
// where the simulation has it goes PlaceOwner's way.
inline bool WorldImpl::TurnInPlace(BodyRecord& b, const Vec3& position, const Quat& rotation) {
    btRigidBody& rb = *b.rb;
    const btVector3 origin = rb.getWorldTransform().getOrigin();
    if (!b.comAtOwner || !rb.isActive() || b.recentredAfterStep == m_step || !b.riders.empty() ||
        origin.x() != position.x || origin.y() != position.y || origin.z() != position.z)
        return false;
    if (rotation == b.ownerRotation && position == b.ownerPosition) return true;
    b.ownerPosition = position;
    b.ownerRotation = rotation;
    const btMatrix3x3 basis(ToBt(rotation));
    rb.getWorldTransform().setBasis(basis);
    rb.getInterpolationWorldTransform().setBasis(basis);
    rb.getInterpolationWorldTransform().setOrigin(origin);
    rb.activate();
    NoteStaleBounds(b);
    return true;
}

// A body turned through its own call is placed now, as the next sync's push would place it,
// when that is all the next sync would do with it: the body is dynamic and in the simulation,
// nothing with physics lies below its object (a move of which would carry it along), no field of
// it waits to be applied (a switch to kinematic, which the push takes first), and no structural
// pass is due (one may re-centre the body on colliders new below it, from its pose in Bullet).
// A query before the step meets the body turned (its bounds are listed as stale), and the sync
// has no report of it to take.
bool WorldImpl::TurnBodyNow(BodyRecord& b, Quat rotation) {
    if (!b.inWorld || !b.alone || !b.Dynamic() || b.fieldsWritten || m_structureDirty) return false;
    SceneObject& owner = b.body->Object();
    owner.SetRotationUnreported(rotation);
    const Vec3 position = owner.Position();
    const Quat turned = owner.Rotation();
    if (!TurnInPlace(b, position, turned)) PlaceOwner(b, position, turned, true);
    return true;
}

void WorldImpl::PushOwnObject(ColliderRecord& rec, bool forQuery) {
    const int change = PollPose(rec, rec.body ? &rec.body->body->Object() : nullptr);
    if (change & kReshaped) {
        Reshape(rec);
        return;  // made anew at the current pose
    }
    btCollisionObject& o = *rec.object;
    if (rec.body) {
        // A trigger moved on its body.
        o.setWorldTransform(ToBt(rec.body->ownerPosition, rec.body->ownerRotation) * rec.Local());
        if (forQuery) m_world->updateSingleAabb(&o);
    } else if (change & kMoved) {
        // A static collider moved by code: what slept on it wakes to find it gone, and what
        // sleeps where it now is wakes to be pushed out (a pair of sleepers is never tested).
        ActivatePartners(o);
        o.setWorldTransform(rec.Local());
        o.setInterpolationWorldTransform(rec.Local());
        m_world->updateSingleAabb(&o);
        ActivateOverlapping(o);
    }
}

void WorldImpl::Sync(SyncFor what) {
    const bool forQuery = what != SyncFor::Step;
    if (!m_world) CreateBullet();
    // A structural pass places what it places afresh (its pose, shape and body read there and
    // then); the records it leaves where they were are as current as before it. So the moves
    // reported since the last sync are taken as usual. A body a full pass has just added, which
    // no list holds, is looked at with every other below; a local pass lists those it adds.
    const bool rebuilt = m_structureDirty && StructuralPass();
    if (rebuilt) m_recentreDue = true;
    TakeMovedObjects();
    // In id order, as a structural pass goes: Bullet's object order follows.
    std::sort(m_dirty.begin(), m_dirty.end(), [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
    for (ColliderRecord* rec : m_dirty)
        if (rec->placement == Placement::Compound) SyncCompoundChild(*rec);
    if (m_recentreDue) {
        m_recentreDue = false;
        for (BodyRecord* b : m_pullOrder)
            if (b->membershipDirty || b->poseDirty) Recentre(*b);
    }
    // A query reads poses and shapes alone: the fields written wait for the step's sync.
    if (rebuilt) PushAllBodies(what != SyncFor::Query, forQuery);
    else PushListedBodies(what != SyncFor::Query, forQuery);
    for (ColliderRecord* rec : m_dirty) {
        if (rec->placement == Placement::Own) PushOwnObject(*rec, forQuery);
        rec->dirty = false;
    }
    m_dirty.clear();
    // A body switched between kinematic and dynamic: one more structural pass.
    if (m_structureDirty) Sync(what);
}

// After a full structural pass, every body in pull order: the pass may have added some, which no
// list holds. PushBody itself passes over a body whose owner did not move and whose fields match.
void WorldImpl::PushAllBodies(bool fields, bool forQuery) {
    for (BodyRecord* b : m_pullOrder)
        if (b->ownerMoved || fields) PushBody(*b, forQuery);
    m_ownersMoved.clear();
    if (fields) ClearFieldsWritten();
}

// Otherwise only the bodies listed since the last sync, in pull order as a full sync pushes them:
// those whose owner moved, and for a step those whose fields were written.
void WorldImpl::PushListedBodies(bool fields, bool forQuery) {
    std::vector<BodyRecord*>& due = m_ownersMoved;
    if (fields)
        for (BodyRecord* b : m_fieldsWritten)
            if (!b->ownerMoved) due.push_back(b);  // a moved owner is listed already
    std::sort(due.begin(), due.end(),
              [](const BodyRecord* x, const BodyRecord* y) { return x->pullIndex < y->pullIndex; });
    due.erase(std::unique(due.begin(), due.end()), due.end());  // one listed as it moved and as it entered
    for (BodyRecord* b : due) {
        if (!b->inWorld) continue;  // looked at when it enters, after a structural pass
        PushBody(*b, forQuery);
    }
    due.clear();
    if (fields) ClearFieldsWritten();
}

void WorldImpl::ClearFieldsWritten() {
    for (BodyRecord* b : m_fieldsWritten) b->fieldsWritten = false;
    m_fieldsWritten.clear();
}

// Queued forces, in the ways PhysicsBody documents. Linear forces go through Bullet (over the
// step) and impulses at once; torques are turned into a change of angular velocity here, masked
// by the frozen axes, because Bullet applies a continuous torque through the world inertia
// before the angular factor and so would leak it into frozen axes.
void WorldImpl::ApplyPending(BodyRecord& b, float stepSeconds) {
    b.pending = false;
    PhysicsBody::Pending& p = b.body->m_pending;
    if (!p.any) return;
    if (b.inWorld && b.Dynamic()) {
        btRigidBody& rb = *b.rb;
        const float mass = EffectiveMass(b.applied);
        rb.activate();
        rb.applyCentralForce(ToBt(p.force + p.acceleration * mass));
        rb.applyCentralImpulse(ToBt(p.impulse + p.velocityChange * mass));
        const btVector3 spin = rb.getInvInertiaTensorWorld() * ToBt(p.torque * stepSeconds + p.torqueImpulse) +
                               ToBt(p.angularAcceleration * stepSeconds + p.angularVelocityChange);
        rb.setAngularVelocity(rb.getAngularVelocity() + spin * rb.getAngularFactor());
    }
    p = {};
}

// Writes the poses and motion of the bodies awake in the step back into the scene; says
// whether any was (a kinematic one always is).
bool WorldImpl::Pull() {
    bool anyAwake = false;
    for (size_t i = 0; i < m_pullOrder.size(); ++i) {
        uint8_t& since = m_pullsSinceMoved[i];
        if (since == kUnmovedTwice) {
            anyAwake = true;  // kinematic: awake
            continue;
        }
        if (since != kDynamicBody) ++since;
        BodyRecord* b = m_pullOrder[i];
        btRigidBody& rb = *b->rb;
        PhysicsBody& body = *b->body;
        const bool active = rb.isActive();
        if (active) {
            anyAwake = true;
            MarkTookPart(rb, m_step);
        }
        if (b->Dynamic()) {
            if (!active && !b->wasActive) continue;  // asleep: nothing moved
            b->wasActive = active;
            const btTransform ownerWorld = b->comAtOwner ? rb.getWorldTransform() : rb.getWorldTransform() * b->ownerFromCom;
            SceneObject& owner = body.Object();
            owner.SetPoseUnreported(ToGlm(ownerWorld.getOrigin()), ToGlm(ownerWorld.getRotation()));
            b->ownerPosition = owner.Position();
            b->ownerRotation = owner.Rotation();
            if (!b->riders.empty()) PlaceRiders(*b, true);
            // Bodies below it moved with its object: the next sync pushes them. Nothing else
            // below moved within it, so its colliders need no second look.
            if (!b->nested.empty()) MarkNestedMoved(*b);
            // Fell asleep: the motion it will meet a contact with until it wakes.
            if (!active) b->before.Take(rb);
        }
        WriteBack(body.velocity, b->syncedVelocity = ToGlm(rb.getLinearVelocity()));
        WriteBack(body.angularVelocity, b->syncedAngularVelocity = ToGlm(rb.getAngularVelocity()));
    }
    return anyAwake;
}

void WorldImpl::Step(float stepSeconds) {
    if (stepSeconds != m_stepSeconds) {
        // Damping is calibrated for the step.
        m_stepSeconds = stepSeconds;
        for (auto& b : m_bodies)
            if (b->rb) b->rb->setDamping(DampingFor(b->applied.drag), DampingFor(b->applied.angularDrag));
    }
    Sync(SyncFor::Step);
    for (BodyRecord* b : m_forced) ApplyPending(*b, stepSeconds);
    m_forced.clear();
    // A sleeping body keeps the motion it fell asleep with (Pull).
    for (size_t i = 0; i < m_pullOrder.size(); ++i) {
        if (m_pullsSinceMoved[i] != kDynamicBody) continue;
        BodyRecord* b = m_pullOrder[i];
        const btRigidBody& rb = *b->rb;
        if (rb.isActive())
            b->before.Take(rb);
    }
    m_dispatcher->BeginStep(++m_step);
    m_world->stepSimulation(stepSeconds, 0);
    // The step brought every awake body's bounds up to date.
    for (BodyRecord* b : m_staleBounds) b->boundsStale = false;
    m_staleBounds.clear();
    const bool anyAwake = Pull();
    // With every body asleep and no pair run, no contact can have begun or ended.
    if (anyAwake || m_dispatcher->AnyRan()) {
        m_tracker.Collect(*m_dispatcher, *this, m_step, m_begins);
        for (ColliderRecord* rec : m_quietStarts) rec->quietStart = false;
        m_quietStarts.clear();
    } else {
        m_begins.clear();
    }
    if (!m_begins.empty()) DeliverEvents();
}

}  // namespace gb::physics_detail
