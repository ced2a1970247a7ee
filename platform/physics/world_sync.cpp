// The per-step side of the world: polling the scene for what code changed since the last step,
// pushing poses and motion into Bullet, applying queued forces, and pulling the results back.
#include <algorithm>

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/world_impl.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb::physics_detail {

// Flags that change which colliders and bodies take part. The scene reports re-parenting and
// components added or switched; activation of objects it does not report, so it is read here.
void WorldImpl::PollFlags() {
    for (const auto& rec : m_colliders) {
        const Collider* c = rec->collider;
        if (!c || c->IsActiveAndEnabled() != (rec->placement != Placement::None) ||
            (rec->placement != Placement::None && c->isTrigger != rec->trigger)) {
            m_structureDirty = true;
            return;
        }
    }
    for (const auto& b : m_bodies) {
        const PhysicsBody* body = b->body;
        if (!body || body->IsActiveAndEnabled() != b->inWorld ||
            (b->inWorld && body->isKinematic != b->applied.kinematic)) {
            m_structureDirty = true;
            return;
        }
    }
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
    // Layer and material are read here too; they need no rebuild.
    if (c.friction != rec.friction || c.bounciness != rec.bounciness) {
        rec.friction = c.friction;
        rec.bounciness = c.bounciness;
        if (rec.object) SetMaterial(*rec.object, !rec.trigger && !rec.DefaultMaterial());
        else if (rec.body && rec.body->rb) RefreshMaterial(*rec.body);
    }
    const int layer = object.layer;
    if (layer != rec.layer) {
        rec.layer = layer;
        if (rec.object) rec.object->getBroadphaseHandle()->m_collisionFilterGroup = static_cast<int>(rec.LayerBit());
        else if (rec.body && rec.body->inWorld)
            rec.body->rb->getBroadphaseHandle()->m_collisionFilterGroup = GroupOf(*rec.body);
    }
    return change;
}

void WorldImpl::PollBodyColliders(BodyRecord& b) {
    const SceneObject* owner = &b.body->Object();
    const Vec3 ownerScale = owner->LossyScale();
    for (ColliderRecord* rec : b.children) {
        const int change = PollPose(*rec, owner, ownerScale);
        if (change & kReshaped) Reshape(*rec);
        else if (change & kMoved) b.poseDirty = true;
    }
}

void WorldImpl::PushBody(BodyRecord& b, bool forQuery) {
    PhysicsBody& body = *b.body;
    const BodyConfig config = ReadConfig(body);
    if (config != b.applied) ApplyConfig(b, config);
    btRigidBody& rb = *b.rb;
    const SceneObject& owner = body.Object();
    const Vec3 position = owner.Position();
    const Quat rotation = owner.Rotation();
    const bool moved = position != b.ownerPosition || rotation != b.ownerRotation;
    if (moved) {
        b.ownerPosition = position;
        b.ownerRotation = rotation;
        const btTransform target = ToBt(position, rotation) * b.comFromOwner;
        // A kinematic body follows its object: Bullet turns the move into the body's velocity.
        // A dynamic body moved by code is teleported.
        rb.setWorldTransform(target);
        if (b.Dynamic()) {
            rb.setInterpolationWorldTransform(target);
            rb.activate();
        }
        if (forQuery || !rb.isActive()) m_world->updateSingleAabb(&rb);
    }
    if (!b.Dynamic()) return;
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

void WorldImpl::PushOwnObject(ColliderRecord& rec, bool forQuery) {
    const int change = PollPose(rec, rec.body ? &rec.body->body->Object() : nullptr);
    if (change & kReshaped) {
        Reshape(rec);
        return;  // made anew at the current pose
    }
    btCollisionObject& o = *rec.object;
    if (rec.body) {
        // A trigger rides on its body: placed at the body's pose before every step.
        o.setWorldTransform(ToBt(rec.body->ownerPosition, rec.body->ownerRotation) * rec.Local());
        if (forQuery) m_world->updateSingleAabb(&o);
    } else if (change & kMoved) {
        // A static collider moved by code: what slept on it wakes to find it gone.
        ActivatePartners(o);
        o.setWorldTransform(rec.Local());
        o.setInterpolationWorldTransform(rec.Local());
        m_world->updateSingleAabb(&o);
    }
}

void WorldImpl::Sync(bool forQuery) {
    PollFlags();
    if (m_structureDirty) RebuildStructure();
    for (BodyRecord* b : m_pullOrder) {
        PollBodyColliders(*b);
        if (b->membershipDirty || b->poseDirty) Recentre(*b);
    }
    for (BodyRecord* b : m_pullOrder) PushBody(*b, forQuery);
    for (const auto& rec : m_colliders)
        if (rec->placement == Placement::Own) PushOwnObject(*rec, forQuery);
}

// Queued forces, in the ways PhysicsBody documents. Linear forces go through Bullet (over the
// step) and impulses at once; torques are turned into a change of angular velocity here, masked
// by the frozen axes, because Bullet applies a continuous torque through the world inertia
// before the angular factor and so would leak it into frozen axes.
void WorldImpl::ApplyPending(BodyRecord& b, float stepSeconds) {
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

void WorldImpl::Pull() {
    for (BodyRecord* b : m_pullOrder) {
        btRigidBody& rb = *b->rb;
        PhysicsBody& body = *b->body;
        if (b->Dynamic()) {
            const bool active = rb.isActive();
            if (!active && !b->wasActive) continue;  // asleep: nothing moved
            b->wasActive = active;
            const btTransform ownerWorld = rb.getWorldTransform() * b->comFromOwner.inverse();
            SceneObject& owner = body.Object();
            owner.SetPositionAndRotation(ToGlm(ownerWorld.getOrigin()), ToGlm(ownerWorld.getRotation()));
            b->ownerPosition = owner.Position();
            b->ownerRotation = owner.Rotation();
        }
        body.velocity = b->syncedVelocity = ToGlm(rb.getLinearVelocity());
        body.angularVelocity = b->syncedAngularVelocity = ToGlm(rb.getAngularVelocity());
    }
}

void WorldImpl::Step(float stepSeconds) {
    if (stepSeconds != m_stepSeconds) {
        // Damping is calibrated for the step.
        m_stepSeconds = stepSeconds;
        for (auto& b : m_bodies)
            if (b->rb) b->rb->setDamping(DampingFor(b->applied.drag), DampingFor(b->applied.angularDrag));
    }
    Sync(false);
    for (auto& b : m_bodies) ApplyPending(*b, stepSeconds);
    for (BodyRecord* b : m_pullOrder)
        b->before = {b->rb->getCenterOfMassPosition(), b->rb->getLinearVelocity(), b->rb->getAngularVelocity()};
    m_world->stepSimulation(stepSeconds, 0);
    Pull();
    m_tracker.Collect(
        *m_dispatcher,
        [this](const ColliderRecord& a, const ColliderRecord& b, float before, bool mayMeasure) {
            return StillNear(a, b, before, mayMeasure);
        },
        m_begins);
    if (!m_begins.empty()) DeliverEvents();
}

}  // namespace gb::physics_detail
