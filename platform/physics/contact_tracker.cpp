#include "platform/physics/contact_tracker.hpp"

#include <algorithm>
#include <climits>
#include <limits>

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
    m_fresh.clear();
    // This step's least distance of each pair touching before; +inf while it has no points.
    m_seen.assign(m_touching.size(), std::numeric_limits<float>::infinity());
    auto note = [&](uint64_t key, float distance, int manifold, int point) {
        const auto at = std::lower_bound(m_touching.begin(), m_touching.end(), key,
                                         [](const Touch& t, uint64_t k) { return t.key < k; });
        if (at != m_touching.end() && at->key == key) {
            float& seen = m_seen[static_cast<size_t>(at - m_touching.begin())];
            seen = std::min(seen, distance);
        } else if (distance <= 0) {
            m_fresh.push_back({key, distance, manifold, point});
        }
    };
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        // The points of one manifold almost always name one pair: resolve each pair of indices
        // once, and take the pair's deepest point.
        int index0 = INT_MIN, index1 = INT_MIN;
        uint64_t key = 0;
        bool reports = false;
        float deepest = std::numeric_limits<float>::infinity();
        int deepestPoint = -1;
        for (int p = 0; p <= points; ++p) {
            const btManifoldPoint* point = p < points ? &manifold->getContactPoint(p) : nullptr;
            if (!point || point->m_index0 != index0 || point->m_index1 != index1) {
                if (reports && deepestPoint >= 0) note(key, deepest, m, deepestPoint);
                if (!point) break;
                index0 = point->m_index0;
                index1 = point->m_index1;
                const ColliderRecord* r0 = ColliderOf(manifold->getBody0(), index0);
                const ColliderRecord* r1 = ColliderOf(manifold->getBody1(), index1);
                reports = r0 && r1 && r0 != r1 && Reports(*r0, *r1);
                if (reports) key = r0->id < r1->id ? KeyOf(r0->id, r1->id) : KeyOf(r1->id, r0->id);
                deepest = std::numeric_limits<float>::infinity();
                deepestPoint = -1;
            }
            if (reports && point->getDistance() < deepest) deepest = point->getDistance(), deepestPoint = p;
        }
    }
    // The pairs that begin, in key order; of a pair in several manifolds, the deepest point
    // (manifold order decides ties, the same in every run).
    std::sort(m_fresh.begin(), m_fresh.end());
    m_fresh.erase(std::unique(m_fresh.begin(), m_fresh.end(),
                              [](const Entry& x, const Entry& y) { return x.key == y.key; }),
                  m_fresh.end());

    // Touching now: touching before and still holding points (hysteresis), or touching before
    // and still near without them; and the pairs that begin. Both lists are sorted: one merge.
    m_nextTouching.clear();
    size_t fresh = 0;
    for (size_t i = 0; i < m_touching.size(); ++i) {
        const Touch& t = m_touching[i];
        for (; fresh < m_fresh.size() && m_fresh[fresh].key < t.key; ++fresh) {
            m_nextTouching.push_back({m_fresh[fresh].key, 0, 0});
            begins.push_back(BeginOf(dispatcher, m_fresh[fresh]));
        }
        if (m_seen[i] != std::numeric_limits<float>::infinity()) {
            m_nextTouching.push_back({t.key, std::max(m_seen[i], 0.0f), 0});
            continue;
        }
        const float bound = stillNear(FirstOf(t.key), SecondOf(t.key), t.distance, t.stepsWithout > 0);
        if (bound >= 0) m_nextTouching.push_back({t.key, bound, t.stepsWithout + 1});
    }
    for (; fresh < m_fresh.size(); ++fresh) {
        m_nextTouching.push_back({m_fresh[fresh].key, 0, 0});
        begins.push_back(BeginOf(dispatcher, m_fresh[fresh]));
    }
    m_touching.swap(m_nextTouching);
}

void ContactTracker::Forget(uint32_t colliderId) {
    std::erase_if(m_touching, [colliderId](const Touch& t) {
        return FirstOf(t.key) == colliderId || SecondOf(t.key) == colliderId;
    });
}

}  // namespace gb::physics_detail
