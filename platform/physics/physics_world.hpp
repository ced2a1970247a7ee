#pragma once
// PhysicsWorld: the rigid-body simulation of one scene, on Bullet (kept behind this facade; no
// Bullet header is included here). It is a scene system: the engine gives every scene one, and a
// scene built directly (in a test) adds it itself:
//     scene.AddSystem(std::make_unique<PhysicsWorld>(scene));
//
// Each physics step (PhysicsStep, after every FixedUpdate): structural changes are applied
// (bodies and colliders added, switched, re-parented, destroyed), kinematic bodies and objects
// moved by code are pushed into the simulation, queued forces applied, Bullet steps exactly once,
// dynamic bodies write their poses back into their objects, then the contact-begin and
// trigger-enter callbacks of the step are delivered, in a stable order.
//
// Contacts and triggers: a pair of colliders begins touching at most once until it has been
// apart (beyond Bullet's contact-breaking distance, about a centimetre). Contacts need a body
// that is not kinematic on one side, triggers a body of any kind; colliders of one body never
// report each other, nor do the bodies of one assembly (a body and the bodies nested below it,
// such as a vehicle and the kinematic parts riding on it), which also never collide.
//
// Queries see the scene as it is at the call: the same changes are applied first.
//
// Cost: the world is told what changed (transforms written, colliders' fields written, components
// switched, objects re-parented or deactivated) and a step looks at those and at the awake bodies;
// a scene at rest costs a few flag tests per body on top of Bullet's own step.
// One thread; the same scene, seed and input give the same positions bit for bit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/scene/layer_mask.hpp"
#include "platform/scene/scene.hpp"

class btDiscreteDynamicsWorld;

namespace gb {

class Collider;
class PhysicsBody;
namespace physics_detail {
class WorldImpl;
}

// Every layer but layer 2 ("ignore raycast").
inline constexpr LayerMask kDefaultRaycastLayers{~(1u << 2)};
inline constexpr LayerMask kAllLayers{~0u};

struct RaycastHit {
    Collider* collider = nullptr;  // the collider hit
    SceneObject* object = nullptr; // the object owning its body, or the collider's own object
    PhysicsBody* body = nullptr;   // its body; null for a static collider
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;            // from the origin along the ray
};

class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The scene's world, or null for a scene without physics.
    static PhysicsWorld* Of(Scene& scene);

    static constexpr Vec3 kGravity{0, -9.81f, 0};

    // The first collider the ray meets within `maxDistance`, skipping triggers, colliders that
    // are off, and colliders whose object's layer is not in `layers`. A ray that starts inside a
    // collider does not hit that collider. Pointers in the hit are valid for the current frame.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      LayerMask layers = kDefaultRaycastLayers);
    // Every collider the ray meets within `maxDistance`, by the same rules as Raycast, into `out`
    // (cleared first) nearest first, once each: one ray for callers that ask several things
    // of the same line. A buffer kept from call to call makes it allocate nothing once grown.
    void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                    LayerMask layers = kDefaultRaycastLayers);
    // Every collider (triggers included) touching or inside the sphere, on the given layers,
    // ordered by object uid, then by the order of the components on the object.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask layers = kAllLayers);
    // The same into `out` (cleared first), for callers that query every frame: a buffer kept
    // from call to call makes the query allocate nothing once it has grown.
    void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers = kAllLayers);

    // Brings the simulation up to date with the scene now (done before every step and query).
    void SyncTransforms();

    // The Bullet world behind this one, for benchmarks that measure the engine against the bare
    // library with the same bodies. Nothing in the game reads or writes it.
    btDiscreteDynamicsWorld& BulletWorld();

    // SceneSystem.
    void PhysicsStep(float stepSeconds) override;
    void ObjectRemoved(SceneObject& object) override;
    void HierarchyChanged(SceneObject& object) override;
    void ComponentChanged(Component& component) override;
    void ComponentRemoved(Component& component) override;
    void TransformChanged(SceneObject& object) override;
    void ActivationChanged(SceneObject& object) override;

    // For tests: how the world's records differ from what a structural pass over all of them
    // would make of the scene as it is now; empty when they agree. Brings the world up to date
    // first.
    std::string StructureMismatches();
    // For tests and benchmarks: the structural passes made so far, over every record and over
    // the records touched alone.
    struct PassCounts {
        int full = 0, local = 0;
    };
    PassCounts StructurePasses() const;

private:

    std::unique_ptr<physics_detail::WorldImpl> m_impl;
};

}  // namespace gb
