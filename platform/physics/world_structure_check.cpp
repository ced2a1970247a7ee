// A second reading of the structure, for tests and debug builds: what a full structural pass
// would make of the scene as it is now, compared with the records as they are. A local pass
// must leave nothing for a full one to change.
#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/physics/world_impl.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb::physics_detail {

namespace {

const char* NameOf(Placement p) {
    switch (p) {
        case Placement::None: return "none";
        case Placement::Compound: return "compound";
        case Placement::Own: return "own";
    }
    return "?";
}

}  // namespace

// Whether any collider or body below the object (not on it) has a record.
bool WorldImpl::RecordBelow(const SceneObject& object) {
    for (const SceneObject* child : object.Children()) {
        for (const auto& c : child->Components()) {
            if (!(c->HookMask() & kRolePhysics)) continue;
            if (const auto* body = detail::ComponentAs<PhysicsBody>(c.get())) {
                if (body->m_record) return true;
            } else if (static_cast<const Collider*>(c.get())->m_record) {
                return true;
            }
        }
        if (RecordBelow(*child)) return true;
    }
    return false;
}

std::string WorldImpl::StructureMismatches() const {
    std::ostringstream out;
    auto mismatch = [&out](const auto& what, uint32_t id) -> std::ostringstream& {
        out << what << " (record " << id << "): ";
        return out;
    };
    // The nearest body above the owner that is in the world.
    auto aboveNow = [](const BodyRecord& b) -> const BodyRecord* {
        for (const SceneObject* o = b.body->Object().Parent(); o; o = o->Parent())
            for (const auto& c : o->Components()) {
                const auto* body = detail::ComponentAs<PhysicsBody>(c.get());
                if (body && body->m_record && body->m_record->inWorld) return body->m_record;
            }
        return nullptr;
    };
    if (m_structureDirty || !m_touchedColliders.empty() || !m_touchedBodies.empty()) out << "a pass is still due\n";

    for (const auto& b : m_bodies) {
        if (!b->body) {
            mismatch("body", b->id) << "gone, still kept\n";
            continue;
        }
        const bool wanted = b->body->IsActiveAndEnabled();
        if (b->wanted != wanted || b->inWorld != wanted)
            mismatch("body", b->id) << "wanted " << b->wanted << ", in the world " << b->inWorld << ", should be " << wanted << "\n";
        if (b->touched) mismatch("body", b->id) << "still touched\n";
        // A local pass may leave a body marked as not alone that is; never the other way. The mark
        // is read only while the body is in the world.
        if (b->inWorld && b->alone && RecordBelow(b->body->Object()))
            mismatch("body", b->id) << "marked alone, with physics below\n";
    }

    for (const auto& rec : m_colliders) {
        if (!rec->collider) {
            mismatch("collider", rec->id) << "gone, still kept\n";
            continue;
        }
        const Collider& c = *rec->collider;
        const bool wanted = c.IsActiveAndEnabled();
        const BodyRecord* body = wanted ? NearestBody(c) : nullptr;
        const Placement placement = !wanted ? Placement::None
                                    : (c.isTrigger || !body) ? Placement::Own
                                                             : Placement::Compound;
        if (placement != rec->placement || body != rec->body)
            mismatch("collider", rec->id) << NameOf(rec->placement) << " on body " << (rec->body ? rec->body->id : 0)
                                          << ", should be " << NameOf(placement) << " on body " << (body ? body->id : 0) << "\n";
        if (placement != Placement::None && rec->trigger != c.isTrigger) mismatch("collider", rec->id) << "trigger as placed differs\n";
        const bool listens = placement != Placement::None &&
                             (HasListener(c.Object()) || (body && HasListener(body->body->Object())));
        if (rec->listens != listens) mismatch("collider", rec->id) << "listens " << rec->listens << ", should be " << listens << "\n";
        if (rec->placement == Placement::Own && rec->object && Heard(*rec->object) != rec->listens)
            mismatch("collider", rec->id) << "its object's heard mark differs\n";
        if (rec->touched) mismatch("collider", rec->id) << "still touched\n";
    }

    // Each body's compound children and riders: its colliders of each placement, by id.
    std::unordered_map<const BodyRecord*, std::vector<const ColliderRecord*>> children, riders;
    for (const auto& rec : m_colliders)
        if (rec->body) (rec->placement == Placement::Compound ? children : riders)[rec->body].push_back(rec.get());
    for (const auto& b : m_bodies) {
        if (!b->inWorld) continue;
        const auto& mine = children[b.get()];
        const auto& riding = riders[b.get()];
        if (!std::equal(mine.begin(), mine.end(), b->children.begin(), b->children.end()))
            mismatch("body", b->id) << "compound children differ\n";
        if (!std::equal(riding.begin(), riding.end(), b->riders.begin(), b->riders.end()))
            mismatch("body", b->id) << "riders differ\n";
        const bool heard = std::any_of(mine.begin(), mine.end(), [](const ColliderRecord* rec) { return rec->listens; });
        if (Heard(*b->rb) != heard) mismatch("body", b->id) << "heard mark " << Heard(*b->rb) << ", should be " << heard << "\n";
    }

    // The pull order: the bodies in the world by depth, then id, each knowing its place.
    std::vector<const BodyRecord*> order;
    for (const auto& b : m_bodies)
        if (b->inWorld && b->body) order.push_back(b.get());
    std::stable_sort(order.begin(), order.end(), [](const BodyRecord* x, const BodyRecord* y) {
        return DepthOf(x->body->Object()) < DepthOf(y->body->Object());
    });
    if (!std::equal(order.begin(), order.end(), m_pullOrder.begin(), m_pullOrder.end())) out << "the pull order differs\n";
    if (m_pullsSinceMoved.size() != m_pullOrder.size()) out << "the pull counters and the pull order differ in length\n";
    for (size_t i = 0; i < m_pullOrder.size() && i < m_pullsSinceMoved.size(); ++i) {
        const BodyRecord& b = *m_pullOrder[i];
        if (b.pullIndex != i) mismatch("body", b.id) << "pull index " << b.pullIndex << ", at " << i << "\n";
        if (b.body && b.depth != DepthOf(b.body->Object())) mismatch("body", b.id) << "depth differs\n";
        if ((m_pullsSinceMoved[i] == kDynamicBody) != b.Dynamic()) mismatch("body", b.id) << "pull counter of the other kind\n";
    }

    // Assemblies and nesting, parents first as a full pass goes.
    std::unordered_map<const BodyRecord*, std::vector<const BodyRecord*>> nested;
    for (const BodyRecord* b : m_pullOrder) {
        if (!b->body) continue;
        const BodyRecord* above = aboveNow(*b);
        if (above) nested[above].push_back(b);
        if (b->above != above) mismatch("body", b->id) << "nests in the wrong body\n";
        if (b->assembly != (above ? above->assembly : b->id)) mismatch("body", b->id) << "assembly differs\n";
    }
    for (const BodyRecord* b : m_pullOrder) {
        const auto& in = nested[b];
        if (!std::equal(in.begin(), in.end(), b->nested.begin(), b->nested.end()))
            mismatch("body", b->id) << "nested bodies differ\n";
    }
    return out.str();
}

}  // namespace gb::physics_detail
