#include "platform/physics/contact_tracker.hpp"

#include <algorithm>
#include <climits>

#include "platform/physics/world_impl.hpp"

namespace gb::physics_detail {

namespace {

uint64_t KeyOf(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
uint32_t FirstOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
uint32_t SecondOf(uint64_t key) { return static_cast<uint32_t>(key); }

}  // namespace

ContactBegin ContactTracker::BeginOf(btDispatcher& dispatcher, const Entry& e) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(e.manifold);
    const btManifoldPoint& point = manifold->getContactPoint(e.point);
    ColliderRecord* r0 = ColliderOf(manifold->getBody0(), point.m_index0);
    ColliderRecord* r1 = ColliderOf(manifold->getBody1(), point.m_index1);
    const bool swap = r1->id < r0->id;
    return {swap ? r1 : r0, swap ? r0 : r1, &point, !swap};
}

void ContactTracker::Collect(btDispatcher& dispatcher, const NearTest& stillNear, std::vector<ContactBegin>& begins) {
    begins.clear();
    m_entries.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        // The points of one manifold almost always name one pair: resolve each pair of indices
        // once, and merge the points as they come.
        int index0 = INT_MIN, index1 = INT_MIN;
        uint64_t key = 0;
        bool reports = false;
        Entry* last = nullptr;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.m_index0 != index0 || point.m_index1 != index1) {
                index0 = point.m_index0;
                index1 = point.m_index1;
                const ColliderRecord* r0 = ColliderOf(manifold->getBody0(), index0);
                const ColliderRecord* r1 = ColliderOf(manifold->getBody1(), index1);
                reports = r0 && r1 && r0 != r1 && Reports(*r0, *r1);
                if (reports) key = r0->id < r1->id ? KeyOf(r0->id, r1->id) : KeyOf(r1->id, r0->id);
                last = nullptr;
            }
            if (!reports) continue;
            const float distance = point.getDistance();
            if (last && last->key == key) {
                if (distance < last->distance) last->distance = distance, last->point = p;
                continue;
            }
            m_entries.push_back({key, distance, m, p});
            last = &m_entries.back();
        }
    }
    // One entry per pair, its deepest point; manifold order decides ties, the same in every run.
    std::sort(m_entries.begin(), m_entries.end());
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                [](const Entry& x, const Entry& y) { return x.key == y.key; }),
                    m_entries.end());

    // Touching now: penetrating, or touching before and still holding points (hysteresis), or
    // touching before and still near without a manifold. Both lists are sorted: one merge.
    m_nextTouching.clear();
    size_t before = 0;
    auto keepIfNear = [&](const Touch& t) {
        const float bound = stillNear(FirstOf(t.key), SecondOf(t.key), t.distance, t.stepsWithout > 0);
        if (bound >= 0) m_nextTouching.push_back({t.key, bound, t.stepsWithout + 1});
    };
    for (const Entry& e : m_entries) {
        for (; before < m_touching.size() && m_touching[before].key < e.key; ++before) keepIfNear(m_touching[before]);
        const bool wasTouching = before < m_touching.size() && m_touching[before].key == e.key;
        if (wasTouching) ++before;
        if (!wasTouching && e.distance > 0) continue;
        m_nextTouching.push_back({e.key, std::max(e.distance, 0.0f), 0});
        if (!wasTouching) begins.push_back(BeginOf(dispatcher, e));
    }
    for (; before < m_touching.size(); ++before) keepIfNear(m_touching[before]);
    m_touching.swap(m_nextTouching);
}

void ContactTracker::Forget(uint32_t colliderId) {
    std::erase_if(m_touching, [colliderId](const Touch& t) {
        return FirstOf(t.key) == colliderId || SecondOf(t.key) == colliderId;
    });
}

}  // namespace gb::physics_detail
