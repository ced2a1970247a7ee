#pragma once
// ContactTracker: which collider pairs began touching in a physics step, found by diffing Bullet's
// contact manifolds after the step against the pairs that touched before it (internal to
// platform/physics).
//
// A pair begins touching at its first contact point at or inside zero distance, and stays
// touching while its manifold holds any point at all: Bullet keeps points a little apart from
// the surface (margins, slow approaches), and a per-step "distance <= 0" test flickers for
// resting spheres and capsules. Nor does a vanished manifold end the touch by itself: a compound
// child drops its manifold as soon as its bounds stop overlapping the other side's, which a
// sphere rolling on the ground does every few dozen steps at a gap of 1e-5 m, and compound
// children resting side by side do all the time. So a touch ends only when the pair has no
// points and its shapes are farther apart than Bullet's contact-breaking distance for them. To
// keep that cheap, the distance is bounded from the last one known and the motion since, and a
// single step without points ends a touch only when the shapes' bounds are that far apart:
// measuring waits for the second (a pair that lifts off less than a centimetre and lands again
// within one step touches on). (Padding every shape's bounds instead kept those manifolds
// alive but cost 7% more solver work in a pile of 200 bodies, against 3% for the distance
// checks.)
// Only pairs someone hears of are tracked: a side whose collider's object or body's owner has a
// component taking contact or trigger events (WorldImpl::NoteListeners). A vehicle's sections on
// the ground, by far the most pairs of a fight, cost nothing here.
// Only what took part in the step is read: the manifolds of the pairs Bullet's narrowphase ran
// (those with an awake side), and the touches of colliders whose object or body took part. A
// sleeping pair's touch carries over as it was, at no cost.
// Pairs are keyed by the colliders' creation ids, never by pointers, and reported sorted, so the
// order of the callbacks is the same in every run.
#include <cstdint>
#include <vector>

#include <LinearMath/btAlignedObjectArray.h>

class btManifoldPoint;
class btPersistentManifold;

namespace gb::physics_detail {

struct ColliderRecord;
class Dispatcher;
class WorldImpl;

struct ContactBegin {
    ColliderRecord* a = nullptr;  // the collider with the lower id
    ColliderRecord* b = nullptr;
    const btManifoldPoint* point = nullptr;  // the deepest point of the pair in this step
    bool aIsBody0 = true;                    // whether `a` is on the manifold's first object
};

class ContactTracker {
public:
    // Reads the manifolds after step `step`; `begins` gets the pairs that began touching in it.
    // A touching pair without contact points in the step asks the world whether it is still
    // near (WorldImpl::StillNear).
    void Collect(const Dispatcher& dispatcher, const WorldImpl& world, uint32_t step, std::vector<ContactBegin>& begins);
    // The collider has left the simulation: its pairs end, so a later touch begins again.
    void Forget(uint32_t colliderId);
    // Room for `pairs` touching pairs, so that a burst of new touches (a volley of arrows coming
    // down) does not go to the heap in the middle of a step.
    void Reserve(size_t pairs);

private:
    // A pair that begins touching in this step: its deepest point.
    struct Entry {
        uint64_t key;
        float distance;
        const btPersistentManifold* manifold;
        int point;
        bool quiet;  // a side began listening while touching: the touch goes on unannounced
        friend bool operator<(const Entry& x, const Entry& y) {
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        }
    };
    // A pair touching. The records stay valid while it does: Forget comes before a collider's
    // record goes.
    struct Touch {
        uint64_t key;
        float distance;     // an upper bound of the pair's distance after the last step
        int stepsWithout;   // steps in a row without contact points
        const ColliderRecord* a;  // null once the touch has ended, until the list is rebuilt
        const ColliderRecord* b;
        float seen;  // this step's least point distance; +inf while it has no points
    };
    static ContactBegin BeginOf(const Entry& e);
    void Read(const btPersistentManifold& manifold);
    size_t FindTouch(uint64_t key) const;  // its index in m_touching, or the size
    // Buffers reused from step to step.
    std::vector<Touch> m_touching, m_nextTouching;  // sorted by key
    std::vector<uint64_t> m_keys;                   // m_touching's keys, dense for the search
    std::vector<Entry> m_fresh;                     // pairs that begin this step
    btAlignedObjectArray<btPersistentManifold*> m_manifolds;  // of one pair
};

}  // namespace gb::physics_detail
