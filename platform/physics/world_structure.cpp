// The structural side of the world: which body each collider belongs to, the compounds built
// from that, bodies entering and leaving the simulation, and their mass properties.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/world_impl.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"

namespace gb::physics_detail {

namespace {

// Box margins sit inside the extents; a part thinner than twice the default margin gets a
// smaller one, or its box would turn inside out.
constexpr float kBoxMargin = 0.04f;
// A body needs a positive mass; a smaller or missing one is raised to this.
constexpr float kMinMass = 1e-6f;

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The Bullet shape of a collider with the object's scale applied.
PoolPtr<btCollisionShape> MakeShape(const ColliderGeometry& g, Vec3 scale) {
    switch (g.kind) {
        case ShapeKind::Box: {
            const btVector3 half = ToBt(glm::abs(g.size * scale) * 0.5f);
            auto box = MakePooled<btBoxShape>(half);
            const float thinnest = std::min({half.x(), half.y(), half.z()});
            if (thinnest < 2 * kBoxMargin) box->setMargin(std::max(0.0f, thinnest * 0.5f));
            return box;
        }
        case ShapeKind::Sphere: {
            const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
            return MakePooled<btSphereShape>(std::fabs(g.radius) * largest);
        }
        case ShapeKind::Capsule: {
            const int axis = std::clamp(g.axis, 0, 2);
            const float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float radius = std::fabs(g.radius) * across;
            // Bullet's height is the cylinder between the caps.
            const float cylinder = std::max(0.0f, std::fabs(g.height * scale[axis]) - 2 * radius);
            if (axis == 0) return MakePooled<btCapsuleShapeX>(radius, cylinder);
            if (axis == 2) return MakePooled<btCapsuleShapeZ>(radius, cylinder);
            return MakePooled<btCapsuleShape>(radius, cylinder);
        }
        case ShapeKind::None: break;
    }
    return nullptr;
}

// Volume as the weight of each compound child: the body's mass spreads with uniform density.
float VolumeOf(const btCollisionShape& shape) {
    btVector3 lo, hi;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8 * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4.18879f * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            const float r = c.getRadius();
            return 3.14159265f * r * r * (2 * c.getHalfHeight()) + 4.18879f * r * r * r;
        }
        default:
            shape.getAabb(btTransform::getIdentity(), lo, hi);
            return (hi - lo).x() * (hi - lo).y() * (hi - lo).z();
    }
}

// The assembly of a body's rigid body, or of a trigger riding on a body; 0 for anything else.
uint32_t AssemblyOf(const btCollisionObject* object) {
    if (object->getUserIndex() == kUserBody) return static_cast<const BodyRecord*>(object->getUserPointer())->assembly;
    if (object->getUserIndex() != kUserCollider) return 0;
    const auto* rec = static_cast<const ColliderRecord*>(object->getUserPointer());
    return rec->body ? rec->body->assembly : 0;
}

// Records are kept in id order.
template <class Record>
void EraseById(std::vector<std::unique_ptr<Record>>& records, uint32_t id) {
    const auto at = std::lower_bound(records.begin(), records.end(), id,
                                     [](const std::unique_ptr<Record>& r, uint32_t key) { return r->id < key; });
    if (at != records.end() && (*at)->id == id) records.erase(at);
}

void InsertById(std::vector<ColliderRecord*>& list, ColliderRecord& rec) {
    list.insert(std::lower_bound(list.begin(), list.end(), &rec,
                                 [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; }),
                &rec);
}

}  // namespace

btTransform ColliderRecord::Local() const { return ToBt(position, rotation); }

uint32_t ColliderRecord::LayerBit() const {
    return collider ? 1u << static_cast<unsigned>(collider->Object().layer & 31) : 0;
}

bool Reports(const ColliderRecord& a, const ColliderRecord& b) {
    if (a.body && b.body && a.body->assembly == b.body->assembly) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return (a.body && a.body->Dynamic()) || (b.body && b.body->Dynamic());
}

Dispatcher::Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    setNearCallback(&NearCallback);
}

// Bullet's own near callback (btCollisionDispatcher::defaultNearCallback), noting the pairs it
// runs and the step in which their objects took part.
void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& base, const btDispatcherInfo& info) {
    auto& dispatcher = static_cast<Dispatcher&>(base);
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!dispatcher.needsCollision(o0, o1)) return;
    btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
    if (!pair.m_algorithm) pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    btManifoldResult result(&w0, &w1);
    if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
        pair.m_algorithm->processCollision(&w0, &w1, info, &result);
    } else {
        const btScalar toi = pair.m_algorithm->calculateTimeOfImpact(o0, o1, info, &result);
        if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
    }
    if (Heard(*o0) || Heard(*o1)) dispatcher.m_processed.push_back(pair.m_algorithm);
    dispatcher.m_anyRan = true;
    MarkTookPart(*o0, dispatcher.m_step);
    MarkTookPart(*o1, dispatcher.m_step);
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    // Bullet's first test, first: most pairs of a world at rest end here.
    if (!a->isActive() && !b->isActive()) return false;
    const uint32_t assembly = AssemblyOf(a);
    if (assembly != 0 && assembly == AssemblyOf(b)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

// Also for manifolds left over from before two bodies joined one assembly.
bool Dispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
    const uint32_t assembly = AssemblyOf(a);
    if (assembly != 0 && assembly == AssemblyOf(b)) return false;
    return btCollisionDispatcher::needsResponse(a, b);
}

namespace {

bool HasPhysicsBelow(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (c->HookMask() & kRolePhysics) return true;
    for (const SceneObject* child : object.Children())
        if (HasPhysicsBelow(*child)) return true;
    return false;
}

bool HasPhysicsInChildren(const SceneObject& object) {
    for (const SceneObject* child : object.Children())
        if (HasPhysicsBelow(*child)) return true;
    return false;
}

}  // namespace

bool HasListener(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (c->HookMask() & kListenHooks) return true;
    return false;
}

int DepthOf(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* p = object.Parent(); p; p = p->Parent()) ++depth;
    return depth;
}

void WorldImpl::Register(Component& component) {
    // A component that hears of contacts changes which pairs are tracked.
    if (component.HookMask() & kListenHooks) TouchListenersOf(component.Object());
    if (!(component.HookMask() & kRolePhysics)) return;
    if (auto* collider = dynamic_cast<Collider*>(&component)) {
        if (collider->m_world) {
            if (collider->m_record) Touch(*collider->m_record);
            return;
        }
        if (collider->Geometry().kind == ShapeKind::None) return;
        auto rec = std::make_unique<ColliderRecord>();
        rec->id = m_nextId++;
        rec->collider = collider;
        collider->m_world = this;
        collider->m_record = rec.get();
        Touch(*rec);
        m_colliders.push_back(std::move(rec));
    } else if (auto* body = detail::ComponentAs<PhysicsBody>(&component)) {
        if (body->m_world) {
            Touch(*body->m_record);
            return;
        }
        auto rec = std::make_unique<BodyRecord>();
        rec->id = m_nextId++;
        rec->body = body;
        if (!m_spareChildLists.empty()) {
            rec->children = std::move(m_spareChildLists.back());
            m_spareChildLists.pop_back();
        }
        rec->syncedVelocity = body->velocity;
        rec->syncedAngularVelocity = body->angularVelocity;
        body->m_world = this;
        body->m_record = rec.get();
        Touch(*rec);
        m_bodies.push_back(std::move(rec));
    }
}

// A collider or body removed alone says so itself, as it goes.
void WorldImpl::ComponentRemoved(Component& component) {
    if (component.HookMask() & kListenHooks) TouchListenersOf(component.Object());
}

// The records about to be dropped leave their child lists for the next ones. There are never
// more spares than records, so the spare list grows only when the record list did.
void WorldImpl::KeepChildLists() {
    for (auto& b : m_bodies)
        if (!b->body) KeepChildList(*b);
}

void WorldImpl::KeepChildList(BodyRecord& b) {
    if (b.children.capacity() == 0) return;
    m_spareChildLists.reserve(m_bodies.capacity());
    b.children.clear();
    m_spareChildLists.push_back(std::move(b.children));
}

// A configured field written: the collider is looked at again in the next sync. A trigger that
// stops being one, or the reverse, moves to another kind of Bullet object.
void WorldImpl::ColliderChanged(Collider& collider) {
    ColliderRecord* rec = collider.m_record;
    if (!rec) return;
    if (rec->placement != Placement::None && collider.isTrigger != rec->trigger) Touch(*rec);
    MarkDirty(*rec);
}

void WorldImpl::ColliderGone(Collider& collider) {
    collider.m_record->collider = nullptr;
    Touch(*collider.m_record);
}

void WorldImpl::BodyGone(PhysicsBody& body) {
    body.m_record->body = nullptr;
    Touch(*body.m_record);
}

// --- What the next pass looks at ------------------------------------------------------------

template <class Record>
void WorldImpl::TouchRecord(Record& rec, std::vector<Record*>& list) {
    m_structureDirty = true;
    if (m_fullPassDue || rec.touched) return;
    if (list.size() >= m_touchLimit) return NeedFullPass();
    rec.touched = true;
    list.push_back(&rec);
}

void WorldImpl::Touch(ColliderRecord& rec) { TouchRecord(rec, m_touchedColliders); }
void WorldImpl::Touch(BodyRecord& b) { TouchRecord(b, m_touchedBodies); }

void WorldImpl::TouchColliders(const SceneObject& object) {
    for (const auto& c : object.Components()) {
        if (!(c->HookMask() & kRolePhysics) || detail::ComponentAs<PhysicsBody>(c.get())) continue;
        if (ColliderRecord* rec = static_cast<Collider*>(c.get())->m_record) Touch(*rec);
    }
}

void WorldImpl::TouchObject(const SceneObject& object) {
    for (const auto& c : object.Components()) {
        if (!(c->HookMask() & kRolePhysics)) continue;
        if (auto* body = detail::ComponentAs<PhysicsBody>(c.get())) {
            if (body->m_record) Touch(*body->m_record);
        } else if (ColliderRecord* rec = static_cast<Collider*>(c.get())->m_record) {
            Touch(*rec);
        }
    }
}

void WorldImpl::SubtreeTouched(const SceneObject& object) {
    if (m_fullPassDue) return;
    TouchObject(object);
    for (const SceneObject* child : object.Children()) SubtreeTouched(*child);
}

// A new parent changes the depth and the bodies above of everything below: a full pass, unless
// nothing below is in the simulation yet (a shot made under its launcher and let go at once),
// so that a local pass places it all where it now is.
void WorldImpl::HierarchyChanged(const SceneObject& object) {
    if (m_fullPassDue) return;
    if (InSimulationBelow(object)) return NeedFullPass();
    SubtreeTouched(object);
}

bool WorldImpl::InSimulationBelow(const SceneObject& object) const {
    for (const auto& c : object.Components()) {
        if (!(c->HookMask() & kRolePhysics)) continue;
        if (const auto* body = detail::ComponentAs<PhysicsBody>(c.get())) {
            if (body->m_record && body->m_record->inWorld) return true;
        } else if (const ColliderRecord* rec = static_cast<const Collider*>(c.get())->m_record) {
            if (rec->placement != Placement::None) return true;
        }
    }
    for (const SceneObject* child : object.Children())
        if (InSimulationBelow(*child)) return true;
    return false;
}

// Whether a collider is heard depends on its own object and its body's owner.
void WorldImpl::TouchListenersOf(const SceneObject& object) {
    if (m_fullPassDue) return;
    TouchColliders(object);
    const auto* body = object.GetComponent<PhysicsBody>();
    if (!body || !body->m_record) return;
    for (ColliderRecord* rec : body->m_record->children) Touch(*rec);
    for (ColliderRecord* rec : body->m_record->riders) Touch(*rec);
}

void WorldImpl::ClearTouched() {
    for (ColliderRecord* rec : m_touchedColliders) rec->touched = false;
    for (BodyRecord* b : m_touchedBodies) b->touched = false;
    m_touchedColliders.clear();
    m_touchedBodies.clear();
}

// --- Structural passes ----------------------------------------------------------------------

BodyRecord* WorldImpl::NearestBody(const Collider& collider) const {
    for (const SceneObject* o = &collider.Object(); o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            const auto* body = detail::ComponentAs<PhysicsBody>(c.get());
            if (body && body->m_record && body->m_record->wanted) return body->m_record;
        }
    }
    return nullptr;
}

bool WorldImpl::StructuralPass() {
    const bool full = m_fullPassDue || !LocalPass();
    ClearTouched();
    if (full) {
        m_fullPassDue = false;
        FullPass();
    }
    ++(full ? m_passes.full : m_passes.local);
    ReserveForPlay();
    // The pass's own touches are done with; a body switching kinds in the sync that follows
    // asks for another.
    m_structureDirty = false;
#ifndef NDEBUG
    if (!full)
        if (const std::string mismatches = StructureMismatches(); !mismatches.empty()) {
            m_scene.GetLog().Error("Physics: a local structural pass left the records wrong:\n" + mismatches);
            std::abort();
        }
#endif
    return full;
}

// Every record, in id order: colliders go where the hierarchy now puts them, then bodies leave
// or enter the simulation. Re-centring follows in Sync, once per changed body.
void WorldImpl::FullPass() {
    for (auto& b : m_bodies) b->wanted = b->body && b->body->IsActiveAndEnabled();
    for (auto& rec : m_colliders) PlaceWhereWanted(*rec);
    DropGoneColliders(false);

    for (auto& b : m_bodies) {
        const bool flip = b->body && b->body->isKinematic != b->applied.kinematic;
        if (b->inWorld && (!b->wanted || flip)) RemoveBody(*b);
    }
    DropGoneBodies(false);
    for (auto& b : m_bodies)
        if (b->wanted && !b->inWorld) AddBody(*b);

    SortPullOrder();
    m_pullsSinceMoved.clear();
    for (size_t i = 0; i < m_pullOrder.size(); ++i) {
        m_pullOrder[i]->pullIndex = static_cast<uint32_t>(i);
        m_pullsSinceMoved.push_back(m_pullOrder[i]->Dynamic() ? kDynamicBody : 0);
    }
    // Parents come first, so the nearest body above already knows its assembly.
    for (BodyRecord* b : m_pullOrder) NestInAssembly(*b);
    NoteListeners();
    NoteAlone();
}

// Which bodies have nothing with a record below their object, from what the pass placed: a
// collider in a body on another object than the owner's, a body nested in another; colliders
// outside every body and bodies outside the world look up the hierarchy for themselves.
void WorldImpl::NoteAlone() {
    for (auto& b : m_bodies) b->alone = true;
    for (auto& rec : m_colliders) {
        if (!rec->collider) continue;
        if (!rec->body) ClearAloneAbove(rec->collider->Object());
        else if (&rec->collider->Object() != &rec->body->body->Object()) rec->body->alone = false;
    }
    for (auto& b : m_bodies) {
        if (!b->body) continue;
        if (!b->inWorld) ClearAloneAbove(b->body->Object());
        else if (b->above) b->above->alone = false;
    }
}

void WorldImpl::ClearAloneAbove(const SceneObject& object) {
    for (const SceneObject* o = object.Parent(); o; o = o->Parent())
        if (const auto* body = o->GetComponent<PhysicsBody>(); body && body->m_record) body->m_record->alone = false;
}

// A collider goes where the hierarchy now puts it: into its nearest body's compound, on its own
// (static, or a trigger), or out of the simulation; a collider that is gone leaves it.
void WorldImpl::PlaceWhereWanted(ColliderRecord& rec) {
    rec.wasPlaced = rec.placement != Placement::None;
    if (!rec.collider) {
        Unplace(rec, true);
        return;
    }
    const Collider& c = *rec.collider;
    const bool wanted = c.IsActiveAndEnabled();
    BodyRecord* body = wanted ? NearestBody(c) : nullptr;
    const Placement placement = !wanted ? Placement::None
                                : (c.isTrigger || !body) ? Placement::Own
                                                         : Placement::Compound;
    if (placement == rec.placement && body == rec.body && c.isTrigger == rec.trigger) return;
    // A collider leaving a moving body for a new one takes that body's motion with it.
    BodyRecord* from = rec.body;
    if (body && body != from && !body->inWorld && !body->inherit && from && from->inWorld && from->Dynamic()) {
        body->inherit = MotionSnapshot::Of(*from->rb);
    }
    Unplace(rec, placement == Placement::None);
    if (placement != Placement::None) Place(rec, body, placement);
}

// The records of colliders that are gone leave every list. After a local pass the touched
// records hold every one that went, and the record list is searched for those by id rather than
// read through.
void WorldImpl::DropGoneColliders(bool touchedOnly) {
    auto gone = [](const auto& rec) { return !rec->collider; };
    std::erase_if(m_dirty, gone);
    std::erase_if(m_quietStarts, gone);
    if (!touchedOnly) {
        std::erase_if(m_colliders, gone);
        return;
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_touchedColliders.size(); ++i) {
        ColliderRecord* rec = m_touchedColliders[i];
        if (rec->collider) m_touchedColliders[kept++] = rec;
        else EraseById(m_colliders, rec->id);
    }
    m_touchedColliders.resize(kept);
}

void WorldImpl::DropGoneBodies(bool touchedOnly) {
    auto gone = [](const auto& b) { return !b->body; };
    std::erase_if(m_forced, gone);
    std::erase_if(m_ownersMoved, gone);
    std::erase_if(m_fieldsWritten, gone);
    std::erase_if(m_heardDue, gone);
    if (!touchedOnly) {
        KeepChildLists();
        std::erase_if(m_bodies, gone);
        return;
    }
    // In id order still: the bodies enter the world in it.
    size_t kept = 0;
    for (size_t i = 0; i < m_touchedBodies.size(); ++i) {
        BodyRecord* b = m_touchedBodies[i];
        if (b->body) {
            m_touchedBodies[kept++] = b;
            continue;
        }
        KeepChildList(*b);
        EraseById(m_bodies, b->id);
    }
    m_touchedBodies.resize(kept);
}

// The body's assembly and the body it nests in: the nearest body above in the world, whose own
// assembly is known already.
void WorldImpl::NestInAssembly(BodyRecord& b) {
    b.assembly = b.id;
    b.above = nullptr;
    b.nested.clear();
    for (const SceneObject* above = b.body->Object().Parent(); above && !b.above; above = above->Parent()) {
        for (const auto& c : above->Components()) {
            const auto* body = detail::ComponentAs<PhysicsBody>(c.get());
            if (body && body->m_record && body->m_record->inWorld) {
                b.above = body->m_record;
                break;
            }
        }
    }
    if (!b.above) return;
    b.assembly = b.above->assembly;
    std::vector<BodyRecord*>& siblings = b.above->nested;
    siblings.insert(std::lower_bound(siblings.begin(), siblings.end(), &b,
                                     [](const BodyRecord* x, const BodyRecord* y) { return x->pullIndex < y->pullIndex; }),
                    &b);
}

// The bodies in the world by depth, then id. The records are kept in id order, so each depth's
// bodies are counted and placed in that order: one pass over them, where a sort would compare
// records it reads again and again.
void WorldImpl::SortPullOrder() {
    m_depthStarts.clear();
    m_pullScratch.clear();
    for (auto& b : m_bodies) {
        if (!b->inWorld) continue;
        b->depth = DepthOf(b->body->Object());
        const size_t slot = static_cast<size_t>(b->depth) + 1;
        if (m_depthStarts.size() <= slot) m_depthStarts.resize(slot + 1, 0);
        ++m_depthStarts[slot];
        m_pullScratch.push_back(b.get());
    }
    for (size_t d = 1; d < m_depthStarts.size(); ++d) m_depthStarts[d] += m_depthStarts[d - 1];
    m_pullOrder.resize(m_pullScratch.size());
    for (BodyRecord* b : m_pullScratch) m_pullOrder[m_depthStarts[static_cast<size_t>(b->depth)]++] = b;
}

void WorldImpl::RenumberPulls(size_t from) {
    for (size_t i = from; i < m_pullOrder.size(); ++i) m_pullOrder[i]->pullIndex = static_cast<uint32_t>(i);
}

// The lists records join as play goes on, with room for twice the records there are: the shots
// and parts a fight adds find it without going to the heap in the middle of a step.
void WorldImpl::ReserveForPlay() {
    const size_t room = 2 * (m_colliders.size() + m_bodies.size()) + 64;
    KeepRoom(room, m_colliders, m_bodies, m_pullOrder, m_pullScratch, m_pullsSinceMoved, m_moved, m_dirty, m_ownersMoved,
             m_fieldsWritten, m_forced, m_staleBounds, m_quietStarts, m_touchedColliders, m_touchedBodies, m_heardDue,
             m_entering, m_pullGaps, m_begins, m_events);
    m_tracker.Reserve(room);
    // A pass over a quarter of the records costs about what a full one does.
    m_touchLimit = std::min(m_touchedColliders.capacity(), (m_colliders.size() + m_bodies.size()) / 4 + 16);
    for (const std::size_t size : {sizeof(ColliderRecord), sizeof(BodyRecord), sizeof(btRigidBody), sizeof(btCompoundShape),
                                   sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape), sizeof(btCollisionObject)})
        detail::PoolReserve(size, room / 2);
}

// Which colliders have someone to tell of their contacts: a component on the collider's object
// or on its body's owner. Pairs with none on either side are not tracked at all.
void WorldImpl::NoteListeners() {
    for (auto& rec : m_colliders) NoteListener(*rec);
    for (BodyRecord* b : m_pullOrder) MarkBodyHeard(*b);
}

// A collider in place that gains a listener carries its present touches over quietly, as if it
// had always been heard.
void WorldImpl::NoteListener(ColliderRecord& rec) {
    const bool listens = rec.placement != Placement::None &&
                         (HasListener(rec.collider->Object()) || (rec.body && HasListener(rec.body->body->Object())));
    if (listens && !rec.listens && rec.wasPlaced && !rec.quietStart) {
        rec.quietStart = true;
        m_quietStarts.push_back(&rec);
    }
    rec.listens = listens;
    if (rec.placement == Placement::Own) MarkHeard(*rec.object, listens);
}

// What the narrowphase reads of it: a body is heard when any of its colliders is.
void WorldImpl::MarkBodyHeard(BodyRecord& b) {
    bool heard = false;
    for (const ColliderRecord* rec : b.children) heard = heard || rec->listens;
    MarkHeard(*b.rb, heard);
}

// The records touched since the last pass, when that is all a full pass would change: no body
// enters the simulation with colliders or bodies below its own object, and none leaves with
// bodies nesting in it. Returns false, having changed nothing a full pass does not set again,
// when one is needed. The Bullet objects are made, moved and removed in the order a full pass
// would, so the simulation takes the same steps either way.
bool WorldImpl::LocalPass() {
    // A body whose kinematic flag was written switches kinds in this pass, as in a full one.
    for (BodyRecord* b : m_fieldsWritten)
        if (b->body && b->inWorld && b->body->isKinematic != b->applied.kinematic) Touch(*b);
    // (A full pass sets `wanted` for every body again.)
    for (BodyRecord* b : m_touchedBodies) {
        b->wanted = b->body && b->body->IsActiveAndEnabled();
        if (b->wanted == b->inWorld) continue;
        if (b->inWorld ? !b->nested.empty() : HasPhysicsInChildren(b->body->Object())) return false;
    }
    // A body entering or leaving takes the colliders on its object, or those it had, along.
    for (BodyRecord* b : m_touchedBodies) {
        if (b->wanted == b->inWorld) continue;
        if (!b->inWorld) {
            TouchColliders(b->body->Object());
            continue;
        }
        for (ColliderRecord* rec : b->children) Touch(*rec);
        for (ColliderRecord* rec : b->riders) Touch(*rec);
    }
    if (m_fullPassDue) return false;

    auto byId = [](const auto* x, const auto* y) { return x->id < y->id; };
    std::sort(m_touchedColliders.begin(), m_touchedColliders.end(), byId);
    m_heardDue.clear();
    bool collidersGone = false;
    for (ColliderRecord* rec : m_touchedColliders) {
        if (rec->body) m_heardDue.push_back(rec->body);
        PlaceWhereWanted(*rec);
        if (!rec->collider) {
            collidersGone = true;
            continue;
        }
        if (rec->body) m_heardDue.push_back(rec->body);
        NoteListener(*rec);
    }
    if (collidersGone) DropGoneColliders(true);

    std::sort(m_touchedBodies.begin(), m_touchedBodies.end(), byId);
    m_pullGaps.clear();
    bool bodiesGone = false;
    for (BodyRecord* b : m_touchedBodies) {
        bodiesGone = bodiesGone || !b->body;
        if (!b->inWorld) continue;
        const bool flip = b->body && b->body->isKinematic != b->applied.kinematic;
        if (b->wanted && !flip) continue;
        RemoveBody(*b);
        if (b->wanted) {
            // Back in the next loop, at its place in the pull order, as a new body of its kind.
            m_pullsSinceMoved[b->pullIndex] = b->body->isKinematic ? 0 : kDynamicBody;
            continue;
        }
        m_pullGaps.push_back(b->pullIndex);
        if (b->above) std::erase(b->above->nested, b);
        b->above = nullptr;
    }
    if (bodiesGone) DropGoneBodies(true);
    m_entering.clear();
    for (BodyRecord* b : m_touchedBodies) {
        if (!b->wanted || b->inWorld) continue;
        const bool returning = b->rb && b->pullIndex < m_pullOrder.size() && m_pullOrder[b->pullIndex] == b;
        AddBody(*b);
        b->alone = true;  // entering here, it has nothing with physics below (checked above)
        if (!returning) m_entering.push_back(b);
        // Looked at by the sync after the pass, as a full pass's sync looks at every body.
        if (b->ownerMoved) m_ownersMoved.push_back(b);
    }
    TakePullPlaces();
    // Whatever was touched may now lie below a body that had nothing there.
    for (ColliderRecord* rec : m_touchedColliders)
        if (rec->collider) ClearAloneAbove(rec->collider->Object());
    for (BodyRecord* b : m_touchedBodies)
        if (b->body) ClearAloneAbove(b->body->Object());
    return true;
}

// The pull order after a local pass: the bodies that left give up their places, those that
// entered take theirs by depth and id, and the places after the first change are numbered again.
void WorldImpl::TakePullPlaces() {
    size_t first = m_pullOrder.size();
    if (!m_pullGaps.empty()) {
        std::sort(m_pullGaps.begin(), m_pullGaps.end());
        first = m_pullGaps.front();
        size_t out = first, gap = 0;
        for (size_t i = first; i < m_pullOrder.size(); ++i) {
            if (gap < m_pullGaps.size() && m_pullGaps[gap] == i) {
                ++gap;
                continue;
            }
            m_pullOrder[out] = m_pullOrder[i];
            m_pullsSinceMoved[out++] = m_pullsSinceMoved[i];
        }
        m_pullOrder.resize(out);
        m_pullsSinceMoved.resize(out);
    }
    for (BodyRecord* b : m_entering) {
        b->depth = DepthOf(b->body->Object());
        const auto at = std::lower_bound(m_pullOrder.begin(), m_pullOrder.end(), b, [](const BodyRecord* x, const BodyRecord* y) {
            return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
        });
        const auto place = at - m_pullOrder.begin();
        m_pullOrder.insert(at, b);
        m_pullsSinceMoved.insert(m_pullsSinceMoved.begin() + place, b->Dynamic() ? kDynamicBody : 0);
        first = std::min(first, static_cast<size_t>(place));
    }
    RenumberPulls(first);
    for (BodyRecord* b : m_entering) {
        NestInAssembly(*b);
        m_heardDue.push_back(b);
    }
    for (BodyRecord* b : m_heardDue)
        if (b->inWorld) MarkBodyHeard(*b);
    // Records named here may go before the next local pass, which fills these anew.
    m_heardDue.clear();
    m_entering.clear();
}

void WorldImpl::Place(ColliderRecord& rec, BodyRecord* body, Placement placement) {
    const Collider& c = *rec.collider;
    rec.placement = placement;
    rec.body = body;
    rec.trigger = c.isTrigger;
    rec.friction = c.friction;
    rec.bounciness = c.bounciness;
    if ((PollPose(rec, body ? &body->body->Object() : nullptr) & kReshaped) || !rec.shape) BuildShape(rec);
    if (placement == Placement::Compound) {
        InsertById(body->children, rec);
        body->membershipDirty = m_recentreDue = true;
    } else {
        MakeOwnObject(rec);
        if (body) InsertById(body->riders, rec);
    }
}

void WorldImpl::Unplace(ColliderRecord& rec, bool leavingSimulation) {
    if (rec.placement == Placement::Compound) {
        BodyRecord& b = *rec.body;
        if (b.inWorld) ActivatePartners(*b.rb);
        b.compound->removeChildShape(rec.shape.get());
        std::erase(b.children, &rec);
        b.membershipDirty = m_recentreDue = true;
    } else if (rec.placement == Placement::Own) {
        ActivatePartners(*rec.object);
        m_world->removeCollisionObject(rec.object.get());
        rec.object.reset();
        if (rec.body) std::erase(rec.body->riders, &rec);
    }
    if (leavingSimulation && rec.placement != Placement::None) m_tracker.Forget(rec.id);
    rec.placement = Placement::None;
    rec.body = nullptr;
}

void WorldImpl::BuildShape(ColliderRecord& rec) {
    rec.geometry = rec.collider->Geometry();
    rec.shape = MakeShape(rec.geometry, rec.scale);
    rec.shape->setUserPointer(&rec);
    rec.shape->setUserIndex(static_cast<int>(rec.id));
    rec.breaking = rec.shape->getContactBreakingThreshold(gContactBreakingThreshold);
    btVector3 center;
    rec.shape->getBoundingSphere(center, rec.radius);
    rec.radius += center.length();
}

// A placed collider changed size or scale: its shape is made anew where it sits.
void WorldImpl::Reshape(ColliderRecord& rec) {
    if (rec.placement == Placement::Compound) {
        if (rec.body->inWorld) ActivatePartners(*rec.body->rb);
        rec.body->compound->removeChildShape(rec.shape.get());
        BuildShape(rec);
        rec.body->membershipDirty = m_recentreDue = true;
    } else if (rec.placement == Placement::Own) {
        ActivatePartners(*rec.object);
        m_world->removeCollisionObject(rec.object.get());
        BuildShape(rec);
        MakeOwnObject(rec);
    }
}

void WorldImpl::MakeOwnObject(ColliderRecord& rec) {
    rec.object = MakePooled<btCollisionObject>();
    btCollisionObject& o = *rec.object;
    o.setCollisionShape(rec.shape.get());
    o.setUserPointer(&rec);
    o.setUserIndex(kUserCollider);
    MarkHeard(o, rec.listens);
    int flags = 0;
    if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!rec.body) flags |= btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    SetMaterial(o, !rec.trigger && !rec.DefaultMaterial());
    o.setWorldTransform(rec.body ? OwnerWorld(*rec.body) * rec.Local() : rec.Local());
    o.setInterpolationWorldTransform(o.getWorldTransform());
    // A trigger under a body moves with it every step; a static object sleeps, so that Bullet
    // skips its pairs with other static or sleeping objects.
    o.forceActivationState(rec.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    m_world->addCollisionObject(&o, -1, -1);
}

btTransform WorldImpl::WorldTransformOf(const ColliderRecord& rec) const {
    if (rec.placement == Placement::Own) return rec.object->getWorldTransform();
    const BodyRecord& b = *rec.body;
    const auto at = std::find(b.children.begin(), b.children.end(), &rec);
    return b.rb->getWorldTransform() * b.compound->getChildTransform(static_cast<int>(at - b.children.begin()));
}

btTransform WorldImpl::OwnerWorld(const BodyRecord& b) const {
    if (b.inWorld) return b.rb->getWorldTransform() * b.ownerFromCom;
    const SceneObject& owner = b.body->Object();
    return ToBt(owner.Position(), owner.Rotation());
}

// Every object collides with every other (there is no layer matrix), and queries test the
// layer of the collider they meet as it is then, so the broadphase group is the same for all.
int WorldImpl::GroupOf(const BodyRecord&) const { return -1; }

void WorldImpl::AddBody(BodyRecord& b) {
    PhysicsBody& body = *b.body;
    const bool fresh = !b.rb;
    if (fresh) {
        b.compound = MakePooled<btCompoundShape>(true);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(1, 1, 1));
        b.rb = MakePooled<btRigidBody>(info);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(kUserBody);
    }
    Recentre(b);
    ApplyConfig(b, ReadConfig(body));
    // The first motion: what the fields say, or, for a new body made of colliders that left a
    // moving body, the motion of the place they left from.
    btVector3 v = ToBt(body.velocity), w = ToBt(body.angularVelocity);
    if (fresh && b.inherit && body.velocity == Vec3(0) && body.angularVelocity == Vec3(0)) {
        const MotionSnapshot& from = *b.inherit;
        w = from.angularVelocity;
        v = from.velocity + from.angularVelocity.cross(b.rb->getCenterOfMassPosition() - from.centerOfMass);
    }
    b.inherit.reset();
    if (b.Dynamic()) {
        v *= b.rb->getLinearFactor();
        w *= b.rb->getAngularFactor();
        b.rb->setLinearVelocity(v);
        b.rb->setAngularVelocity(w);
    } else {
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    WriteBack(body.velocity, b.syncedVelocity = ToGlm(b.rb->getLinearVelocity()));
    WriteBack(body.angularVelocity, b.syncedAngularVelocity = ToGlm(b.rb->getAngularVelocity()));
    m_world->addRigidBody(b.rb.get(), GroupOf(b), -1);
    b.inWorld = true;
    b.wasActive = true;
    const SceneObject& owner = body.Object();
    b.ownerPosition = owner.Position();
    b.ownerRotation = owner.Rotation();
}

void WorldImpl::RemoveBody(BodyRecord& b) {
    if (b.boundsStale) {
        b.boundsStale = false;
        std::erase(m_staleBounds, &b);
    }
    ActivatePartners(*b.rb);
    m_world->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

// Rebuilds the compound from the body's colliders (when they changed) and puts its frame on the
// centre of mass and principal axes; the owner object keeps its pose, and the body's motion stays
// the same rigid motion.
void WorldImpl::Recentre(BodyRecord& b) {
    btCompoundShape& compound = *b.compound;
    const btTransform ownerWorld = OwnerWorld(b);
    const btVector3 oldCom = b.rb->getCenterOfMassPosition();
    if (b.membershipDirty) {
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        for (ColliderRecord* c : b.children) compound.addChildShape(c->Local(), c->shape.get());
        RefreshMaterial(b);
    } else {
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            compound.updateChildTransform(i, b.children[static_cast<size_t>(i)]->Local(), false);
    }
    btTransform principal = btTransform::getIdentity();
    if (b.children.empty()) {
        b.inertiaPerMass = btVector3(1, 1, 1) / 6;  // a unit cube's
    } else {
        std::vector<btScalar>& weights = m_weights;
        weights.resize(b.children.size());
        float total = 0;
        for (size_t i = 0; i < weights.size(); ++i)
            total += weights[i] = std::max(VolumeOf(*b.children[i]->shape), 1e-12f);
        for (auto& w : weights) w /= total;
        compound.calculatePrincipalAxisTransform(weights.data(), principal, b.inertiaPerMass);
        const btTransform toCom = principal.inverse();
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            compound.updateChildTransform(i, toCom * compound.getChildTransform(i), false);
    }
    compound.recalculateLocalAabb();
    b.reach = 0;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        b.reach = std::max(b.reach, compound.getChildTransform(i).getOrigin().length() + b.children[static_cast<size_t>(i)]->radius);
    b.comFromOwner = principal;
    b.ownerFromCom = principal.inverse();
    b.comAtOwner = principal.getOrigin() == btVector3(0, 0, 0) && principal.getBasis() == btMatrix3x3::getIdentity();
    const btTransform world = ownerWorld * principal;
    b.rb->setWorldTransform(world);
    b.rb->setInterpolationWorldTransform(world);
    if (b.inWorld) {
        if (b.Dynamic()) {
            const btVector3 v = (b.rb->getLinearVelocity() + b.rb->getAngularVelocity().cross(world.getOrigin() - oldCom)) *
                                b.rb->getLinearFactor();
            b.rb->setLinearVelocity(v);
            WriteBack(b.body->velocity, b.syncedVelocity = ToGlm(v));
            const float mass = EffectiveMass(b.applied);
            b.rb->setMassProps(mass, b.inertiaPerMass * mass);
            b.rb->updateInertiaTensor();
            b.recentredAfterStep = m_step;
        }
        b.rb->getBroadphaseHandle()->m_collisionFilterGroup = GroupOf(b);
        b.rb->activate();
        m_world->updateSingleAabb(b.rb.get());
        if (b.boundsStale) NoteStaleBounds(b);  // a query meets it by these until the step
        NoteBodyWritten(b);
    }
    b.membershipDirty = b.poseDirty = false;
}

float WorldImpl::DampingFor(float drag) const {
    // Bullet scales velocity by (1 - d)^dt per step; the engine's drag by 1 / (1 + drag dt).
    // This d gives the same factor for the fixed step.
    if (drag <= 0) return 0;
    const double dt = m_stepSeconds;
    return static_cast<float>(std::clamp(1.0 - std::pow(1.0 + drag * dt, -1.0 / dt), 0.0, 1.0));
}

BodyConfig ReadConfig(const PhysicsBody& body) {
    BodyConfig c;
    c.mass = body.mass;
    c.kinematic = body.isKinematic;
    c.gravity = body.useGravity;
    c.drag = body.drag;
    c.angularDrag = body.angularDrag;
    c.freezePosition = body.freezePosition;
    c.freezeRotation = body.freezeRotation;
    return c;
}

float EffectiveMass(const BodyConfig& c) { return c.mass >= kMinMass ? c.mass : kMinMass; }

// Mass, kinematic mode, gravity, damping and frozen axes. A change of the kinematic flag needs
// the body out of the world (the structural pass sees to that).
void WorldImpl::ApplyConfig(BodyRecord& b, const BodyConfig& c) {
    if (!(c.mass >= kMinMass) && c.mass != b.applied.mass)
        m_scene.GetLog().Warning("PhysicsBody on " + b.body->Object().Path() + ": mass " + std::to_string(c.mass) +
                                 " is not positive; the body uses " + std::to_string(kMinMass));
    const float mass = EffectiveMass(c);
    btRigidBody& rb = *b.rb;
    const int flags = rb.getCollisionFlags();
    if (c.kinematic) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
        // A kinematic body must never sleep: Bullet skips sleepers when it derives their motion.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(mass, b.inertiaPerMass * mass);
        if (!b.inWorld) rb.forceActivationState(ACTIVE_TAG);
    }
    rb.updateInertiaTensor();
    int rbFlags = rb.getFlags();
    if (c.gravity) {
        rb.setFlags(rbFlags & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(PhysicsWorld::kGravity));
    } else {
        rb.setFlags(rbFlags | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    rb.setDamping(DampingFor(c.drag), DampingFor(c.angularDrag));
    auto free = [](glm::bvec3 frozen) { return btVector3(frozen.x ? 0 : 1, frozen.y ? 0 : 1, frozen.z ? 0 : 1); };
    rb.setLinearFactor(free(c.freezePosition));
    rb.setAngularFactor(free(c.freezeRotation));
    // Bullet's gyroscopic term is added outside the angular factor: a body that must not turn
    // about some axis goes without it.
    const bool anyFrozen = c.freezeRotation.x || c.freezeRotation.y || c.freezeRotation.z;
    rbFlags = rb.getFlags();
    rb.setFlags(anyFrozen ? rbFlags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                          : rbFlags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (b.inWorld) {
        rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
        rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
        rb.activate();
    }
    b.applied = c;
}

// Bullet multiplies the two sides' friction and restitution; the engine averages them, per
// collider, in a contact callback (CombineMaterials) that costs a call per contact point. An
// object whose colliders all have the default material goes without it: with Bullet's own
// friction set to the square root of the default, two of them multiply to the same average.
void WorldImpl::SetMaterial(btCollisionObject& object, bool custom) {
    const int flags = object.getCollisionFlags();
    object.setCollisionFlags(custom ? flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK
                                    : flags & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    object.setFriction(std::sqrt(kDefaultFriction));
    object.setRestitution(0);
}

void WorldImpl::RefreshMaterial(BodyRecord& b) {
    const bool custom = std::any_of(b.children.begin(), b.children.end(),
                                    [](const ColliderRecord* c) { return !c->DefaultMaterial(); });
    SetMaterial(*b.rb, custom);
}

void WorldImpl::ActivateOverlapping(const btCollisionObject& object) {
    struct Waker final : btBroadphaseAabbCallback {
        explicit Waker(const btCollisionObject& self) : m_self(self) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (other != &m_self) other->activate();
            return true;
        }
        const btCollisionObject& m_self;
    } waker(object);
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    m_broadphase->aabbTest(lo, hi, waker);
}

void WorldImpl::ActivatePartners(const btCollisionObject& object) {
    // Removing a support must wake what rests on it: a sleeping body would float in the air.
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        if (m->getBody0() == &object) const_cast<btCollisionObject*>(m->getBody1())->activate();
        else if (m->getBody1() == &object) const_cast<btCollisionObject*>(m->getBody0())->activate();
    }
}

}  // namespace gb::physics_detail
