#include "platform/physics/contact_tracker.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

#include "platform/physics/world_impl.hpp"

namespace gb::physics_detail {

namespace {

uint64_t KeyOf(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
uint32_t FirstOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
uint32_t SecondOf(uint64_t key) { return static_cast<uint32_t>(key); }

}  // namespace

ContactBegin ContactTracker::BeginOf(const Entry& e) {
    const btManifoldPoint& point = e.manifold->getContactPoint(e.point);
    ColliderRecord* r0 = ColliderOf(e.manifold->getBody0(), point.m_index0);
    ColliderRecord* r1 = ColliderOf(e.manifold->getBody1(), point.m_index1);
    const bool swap = r1->id < r0->id;
    return {swap ? r1 : r0, swap ? r0 : r1, &point, !swap};
}

// A binary search without branches on the comparisons (one per manifold and step: the
// mispredicted branches of std::lower_bound cost more than the search itself).
size_t ContactTracker::FindTouch(uint64_t key) const {
    size_t n = m_keys.size();
    if (n == 0) return 0;
    const uint64_t* base = m_keys.data();
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half] <= key ? base + half : base;
        n -= half;
    }
    return *base == key ? static_cast<size_t>(base - m_keys.data()) : m_keys.size();
}

// One manifold of a pair that the step ran: a touch goes on, or a pair may begin.
void ContactTracker::Read(const btPersistentManifold& manifold) {
    const int points = manifold.getNumContacts();
    if (points == 0) return;
    // Bullet makes one manifold per pair of plain objects and per pair of compound children, so
    // every point of a manifold names the same two colliders: the first point says which.
    const btManifoldPoint& first = manifold.getContactPoint(0);
    const ColliderRecord* r0 = ColliderOf(manifold.getBody0(), first.m_index0);
    const ColliderRecord* r1 = ColliderOf(manifold.getBody1(), first.m_index1);
    // Nobody on either side hears of it: not tracked at all (a touch whose listener went ends).
    if (!r0 || !r1 || r0 == r1 || !(r0->listens || r1->listens)) return;
    const uint32_t id0 = r0->id, id1 = r1->id;
    const uint64_t key = id0 < id1 ? KeyOf(id0, id1) : KeyOf(id1, id0);
    const size_t at = FindTouch(key);
    if (at < m_touching.size()) {
        // Any point's distance bounds the pair's; the rules were checked when it began.
        m_touching[at].seen = std::min(m_touching[at].seen, first.getDistance());
        return;
    }
    if (!Reports(*r0, *r1)) return;
    int deepest = 0;
    for (int p = 1; p < points; ++p) {
        assert(manifold.getContactPoint(p).m_index0 == first.m_index0 &&
               manifold.getContactPoint(p).m_index1 == first.m_index1);
        if (manifold.getContactPoint(p).getDistance() < manifold.getContactPoint(deepest).getDistance()) deepest = p;
    }
    const float distance = manifold.getContactPoint(deepest).getDistance();
    if (distance <= 0) m_fresh.push_back({key, distance, &manifold, deepest, r0->quietStart || r1->quietStart});
}

void ContactTracker::Collect(const Dispatcher& dispatcher, const WorldImpl& world, uint32_t step,
                             std::vector<ContactBegin>& begins) {
    constexpr float kNone = std::numeric_limits<float>::infinity();
    begins.clear();
    m_fresh.clear();
    for (btCollisionAlgorithm* algorithm : dispatcher.Processed()) {
        m_manifolds.resize(0);
        algorithm->getAllContactManifolds(m_manifolds);
        for (int m = 0; m < m_manifolds.size(); ++m) Read(*m_manifolds[m]);
    }
    // Touching on: a pair touching before that still holds points (hysteresis), or is still near
    // without them. Updated in place; most steps neither begin nor end a touch.
    bool ended = false;
    for (Touch& t : m_touching) {
        if (t.seen != kNone) {
            t.distance = std::max(t.seen, 0.0f);
            t.stepsWithout = 0;
            t.seen = kNone;
            continue;
        }
        // Neither side took part in the step: nothing of the pair moved, it touches on as it was.
        if (!TookPart(*t.a, step) && !TookPart(*t.b, step)) continue;
        const float bound = world.StillNear(*t.a, *t.b, t.distance, t.stepsWithout > 0);
        if (bound >= 0) {
            t.distance = bound;
            ++t.stepsWithout;
        } else {
            t.a = nullptr;
            ended = true;
        }
    }
    if (m_fresh.empty() && !ended) return;

    // The pairs that begin, in key order; of a pair in several manifolds, the deepest point
    // (pair order decides ties, the same in every run).
    std::sort(m_fresh.begin(), m_fresh.end());
    m_fresh.erase(std::unique(m_fresh.begin(), m_fresh.end(),
                              [](const Entry& x, const Entry& y) { return x.key == y.key; }),
                  m_fresh.end());
    // The touches that go on and the pairs that begin: both lists are sorted, one merge.
    m_nextTouching.clear();
    auto begin = [&](const Entry& e) {
        const ContactBegin b = BeginOf(e);
        if (!e.quiet) begins.push_back(b);
        m_nextTouching.push_back({e.key, 0, 0, b.a, b.b, kNone});
    };
    size_t fresh = 0;
    for (const Touch& t : m_touching) {
        for (; fresh < m_fresh.size() && m_fresh[fresh].key < t.key; ++fresh) begin(m_fresh[fresh]);
        if (t.a) m_nextTouching.push_back(t);
    }
    for (; fresh < m_fresh.size(); ++fresh) begin(m_fresh[fresh]);
    m_touching.swap(m_nextTouching);
    m_keys.clear();
    for (const Touch& t : m_touching) m_keys.push_back(t.key);
}

void ContactTracker::Reserve(size_t pairs) { KeepRoom(pairs, m_touching, m_nextTouching, m_keys, m_fresh); }

void ContactTracker::Forget(uint32_t colliderId) {
    std::erase_if(m_touching, [colliderId](const Touch& t) {
        return FirstOf(t.key) == colliderId || SecondOf(t.key) == colliderId;
    });
    std::erase_if(m_keys, [colliderId](uint64_t key) { return FirstOf(key) == colliderId || SecondOf(key) == colliderId; });
}

}  // namespace gb::physics_detail
