// PhysicsWorld against a bare Bullet world stepping the same bodies.
//
// N bodies (10, 50, 200) fall in layers onto a static slab, collide and settle; every fifth is
// a compound of ten small boxes, the rest single unit boxes. One iteration is 100 fixed steps of
// 0.02 s (2 s: falling, landing, coming to rest) from a fresh world, timed as the stepping
// thread's CPU time; building the world is not timed. Three worlds step them:
//   Ours              the engine: scene objects, components, PhysicsWorld (poses pushed and
//                     pulled, contact tracking, materials per collider, one compound per body).
//   BareSameShapes    btDiscreteDynamicsWorld with the same bodies built the same way, to the
//                     last bit, and the engine's one non-default world setting (bounds refreshed
//                     for awake objects only), nothing read back. It takes bit-identical steps:
//                     a heap of boxes is chaotic, and any other difference changes how many
//                     contacts the solver meets by several percent either way.
//   BarePrimitive     the same with a plain btBoxShape for each single box, as code written
//                     straight against Bullet would have it (its heap falls differently).
// Ours / BareSameShapes is what the engine layer costs; BareSameShapes / BarePrimitive is the
// cost of the one-compound-per-body rule.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <ctime>
#include <memory>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"

namespace {

using gb::Vec3;

constexpr float kStep = 0.02f;
constexpr int kStepsPerIteration = 100;
constexpr int kCompoundEvery = 5;
constexpr float kFriction = 0.6f;  // the engine's default, combined by the average

struct BodySpec {
    Vec3 position;
    gb::Quat rotation;
    bool compound;
    float mass;
};

// Layers of 5 x 5, 2.5 m apart, each layer 1.6 m above the one below, a little turned.
std::vector<BodySpec> Layout(int n) {
    std::vector<BodySpec> specs;
    for (int i = 0; i < n; ++i) {
        const int layer = i / 25, cell = i % 25;
        BodySpec s;
        s.position = {static_cast<float>(cell % 5) * 2.5f - 5, 1.5f + 1.6f * static_cast<float>(layer),
                      static_cast<float>(cell / 5) * 2.5f - 5};
        s.rotation = gb::QuatFromEuler({static_cast<float>(i * 7 % 20), static_cast<float>(i * 37 % 360), 0});
        s.compound = i % kCompoundEvery == 0;
        s.mass = s.compound ? 4 : 1;
        specs.push_back(s);
    }
    return specs;
}

// The ten children of a compound: 0.4 m boxes in a 5 x 2 block, centred on the body.
Vec3 ChildOffset(int k) { return {(static_cast<float>(k % 5) - 2) * 0.4f, 0, (static_cast<float>(k / 5) - 0.5f) * 0.4f}; }
constexpr float kChildSize = 0.4f;

// --- Ours --------------------------------------------------------------------------------------

struct OurWorld {
    gb::Log log;
    gb::GameTime time;
    std::unique_ptr<gb::Scene> scene;

    explicit OurWorld(int n) {
        gb::Services services;
        services.log = &log;
        services.time = &time;
        scene = std::make_unique<gb::Scene>("bench", services);
        scene->AddSystem(std::make_unique<gb::PhysicsWorld>(*scene));
        gb::SceneObject& ground = scene->CreateObject("Ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.AddComponent<gb::BoxCollider>().size = {200, 1, 200};
        for (const BodySpec& s : Layout(n)) {
            gb::SceneObject& o = scene->CreateObject("Body");
            o.SetPositionAndRotation(s.position, s.rotation);
            if (s.compound) {
                for (int k = 0; k < 10; ++k) {
                    gb::SceneObject& child = scene->CreateObject("Part", &o);
                    child.SetLocalPosition(ChildOffset(k));
                    child.AddComponent<gb::BoxCollider>().size = Vec3(kChildSize);
                }
            } else {
                o.AddComponent<gb::BoxCollider>();
            }
            o.AddComponent<gb::PhysicsBody>().mass = s.mass;
        }
        // Bullet's objects made now, as the bare world makes them in its constructor.
        gb::PhysicsWorld::Of(*scene)->SyncTransforms();
    }
    void Step() {
        scene->RunFixedStep(kStep);
        time.time += kStep;
    }
};

// --- Bare Bullet -------------------------------------------------------------------------------

struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Bullet multiplies the two frictions; this gives the engine's 0.6 for each pair.
    const float friction = std::sqrt(kFriction);

    // The bodies as the engine makes them, to the last bit: the same poses, compounds on their
    // principal axes with volume weights, masses and frictions, added in the same order. Only
    // then do the two worlds take the same steps, and the difference is the engine's cost.
    BareWorld(int n, bool primitiveBoxes) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)));
        statics.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& ground = *statics.back();
        ground.setCollisionShape(shapes.back().get());
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setFriction(friction);
        world.addCollisionObject(&ground);
        ground.forceActivationState(ISLAND_SLEEPING);
        for (const BodySpec& s : Layout(n)) {
            const gb::Quat q = glm::normalize(s.rotation);  // as SceneObject::SetRotation keeps it
            const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(s.position.x, s.position.y, s.position.z));
            if (!s.compound && primitiveBoxes) {
                shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
                btVector3 inertia;
                shapes.back()->calculateLocalInertia(s.mass, inertia);
                AddBody(*shapes.back(), s.mass, inertia, pose);
                continue;
            }
            auto compound = std::make_unique<btCompoundShape>(true);
            const int children = s.compound ? 10 : 1;
            std::vector<btScalar> weights;
            float total = 0;
            for (int k = 0; k < children; ++k) {
                const Vec3 at = s.compound ? ChildOffset(k) : Vec3(0);
                const float half = s.compound ? kChildSize / 2 : 0.5f;
                auto box = std::make_unique<btBoxShape>(btVector3(half, half, half));
                const btVector3 h = box->getHalfExtentsWithMargin();
                compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)), box.get());
                shapes.push_back(std::move(box));
                total += weights.emplace_back(8 * h.x() * h.y() * h.z());
            }
            for (auto& w : weights) w /= total;
            btTransform principal;
            btVector3 inertia;
            compound->calculatePrincipalAxisTransform(weights.data(), principal, inertia);
            const btTransform toCom = principal.inverse();
            for (int k = 0; k < children; ++k)
                compound->updateChildTransform(k, toCom * compound->getChildTransform(k), false);
            compound->recalculateLocalAabb();
            AddBody(*compound, s.mass, inertia * s.mass, pose * principal);
            shapes.push_back(std::move(compound));
        }
    }

    void AddBody(btCollisionShape& shape, float mass, const btVector3& inertia, const btTransform& pose) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = friction;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }

    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }

    void Step() { world.stepSimulation(kStep, 0); }
};

// The stepping thread's own CPU time: other work on the machine does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class World, class... Args>
void Run(benchmark::State& state, Args... args) {
    const int n = static_cast<int>(state.range(0));
    long long allocations = 0;
    for (auto _ : state) {
        World w(n, args...);
        const long long allocationsBefore = gb::bench::Allocations();
        const double start = ThreadSeconds();
        for (int i = 0; i < kStepsPerIteration; ++i) w.Step();
        state.SetIterationTime(ThreadSeconds() - start);
        allocations += gb::bench::Allocations() - allocationsBefore;
    }
    const double steps = static_cast<double>(kStepsPerIteration) * static_cast<double>(state.iterations());
    state.counters["per_step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // C++ allocations only: Bullet takes its memory from malloc through btAlignedAlloc.
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}

void Ours(benchmark::State& state) { Run<OurWorld>(state); }
void BareSameShapes(benchmark::State& state) { Run<BareWorld>(state, false); }
void BarePrimitive(benchmark::State& state) { Run<BareWorld>(state, true); }

}  // namespace

BENCHMARK(Ours)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareSameShapes)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BarePrimitive)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
