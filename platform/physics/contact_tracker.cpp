#include "platform/physics/contact_tracker.hpp"

#include <algorithm>

#include "platform/physics/world_impl.hpp"

namespace gb::physics_detail {

namespace {

uint64_t KeyOf(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
uint32_t FirstOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
uint32_t SecondOf(uint64_t key) { return static_cast<uint32_t>(key); }

}  // namespace

void ContactTracker::Collect(btDispatcher& dispatcher, const NearTest& stillNear, std::vector<ContactBegin>& begins) {
    begins.clear();
    m_entries.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        Entry* last = nullptr;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ColliderRecord* r0 = ColliderOf(manifold->getBody0(), point.m_index0);
            ColliderRecord* r1 = ColliderOf(manifold->getBody1(), point.m_index1);
            if (!r0 || !r1 || r0 == r1) continue;
            const bool swap = r1->id < r0->id;
            const uint64_t key = swap ? KeyOf(r1->id, r0->id) : KeyOf(r0->id, r1->id);
            const float distance = point.getDistance();
            // The points of one manifold almost always name one pair: merge them as they come.
            if (last && last->key == key) {
                if (distance < last->distance) last->distance = distance, last->contact.point = &point;
                continue;
            }
            if (!Reports(*r0, *r1)) continue;
            ContactBegin contact{swap ? r1 : r0, swap ? r0 : r1, &point, !swap};
            m_entries.push_back({key, distance, contact});
            last = &m_entries.back();
        }
    }
    // One entry per pair, the deepest point kept; manifold order decides ties, and it is the
    // same in every run.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& x, const Entry& y) { return x.key < y.key; });
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (kept > 0 && m_entries[kept - 1].key == m_entries[i].key) {
            if (m_entries[i].distance < m_entries[kept - 1].distance) m_entries[kept - 1] = m_entries[i];
        } else {
            m_entries[kept++] = m_entries[i];
        }
    }
    m_entries.resize(kept);

    // Touching now: penetrating, or touching before and still holding points (hysteresis), or
    // touching before and still near without a manifold. Both lists are sorted: one merge.
    m_nextTouching.clear();
    size_t before = 0;
    auto keepIfNear = [&](uint64_t key) {
        if (stillNear(FirstOf(key), SecondOf(key))) m_nextTouching.push_back(key);
    };
    for (const Entry& e : m_entries) {
        for (; before < m_touching.size() && m_touching[before] < e.key; ++before) keepIfNear(m_touching[before]);
        const bool wasTouching = before < m_touching.size() && m_touching[before] == e.key;
        if (wasTouching) ++before;
        if (!wasTouching && e.distance > 0) continue;
        m_nextTouching.push_back(e.key);
        if (!wasTouching) begins.push_back(e.contact);
    }
    for (; before < m_touching.size(); ++before) keepIfNear(m_touching[before]);
    m_touching.swap(m_nextTouching);
}

void ContactTracker::Forget(uint32_t colliderId) {
    std::erase_if(m_touching, [colliderId](uint64_t key) { return FirstOf(key) == colliderId || SecondOf(key) == colliderId; });
}

}  // namespace gb::physics_detail
