// PhysicsWorld against a bare Bullet world stepping the same bodies.
//
// N bodies (10, 50, 200) fall in layers onto a static slab, collide and settle; every fifth is
// a compound of ten small boxes, the rest single unit boxes. One iteration is 100 fixed steps of
// 0.02 s (2 s: falling, landing, coming to rest) from a fresh world, timed as the stepping
// thread's CPU time; building the world is not timed. A heap of boxes is chaotic: a change in
// the last bit of one pose changes how many contacts the solver meets by a few percent, so the
// iterations cycle through eight layouts a little turned from each other, the same for every
// world, and the time is their mean. Three worlds step them:
//   Ours              the engine: scene objects, components, PhysicsWorld (poses pushed and
//                     pulled, contact tracking, materials per collider, one compound per body).
//   BareSameShapes    btDiscreteDynamicsWorld with the same shapes (a btCompoundShape per body),
//                     masses, inertia and friction, nothing read back.
//   BarePrimitive     the same, with a plain btBoxShape for the single boxes, as code written
//                     straight against Bullet would have them.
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

constexpr int kLayouts = 8;

// Layers of 5 x 5, 2.5 m apart, each layer 1.6 m above the one below, a little turned; the
// layouts differ by a fraction of a degree.
std::vector<BodySpec> Layout(int n, int layout) {
    std::vector<BodySpec> specs;
    for (int i = 0; i < n; ++i) {
        const int layer = i / 25, cell = i % 25;
        BodySpec s;
        s.position = {static_cast<float>(cell % 5) * 2.5f - 5, 1.5f + 1.6f * static_cast<float>(layer),
                      static_cast<float>(cell / 5) * 2.5f - 5};
        const float tilt = static_cast<float>(i * 7 % 20) + 0.3f * static_cast<float>(layout);
        s.rotation = gb::QuatFromEuler({tilt, static_cast<float>(i * 37 % 360), 0});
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

    OurWorld(int n, int layout) {
        gb::Services services;
        services.log = &log;
        services.time = &time;
        scene = std::make_unique<gb::Scene>("bench", services);
        scene->AddSystem(std::make_unique<gb::PhysicsWorld>(*scene));
        gb::SceneObject& ground = scene->CreateObject("Ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.AddComponent<gb::BoxCollider>().size = {200, 1, 200};
        for (const BodySpec& s : Layout(n, layout)) {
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
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    BareWorld(int n, int layout, bool primitiveBoxes) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet multiplies the two frictions; this gives the engine's 0.6 for each pair.
        const float friction = std::sqrt(kFriction);
        auto ground = std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100));
        Add(std::move(ground), 0, btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)), friction);
        for (const BodySpec& s : Layout(n, layout)) {
            const btTransform pose(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                                   btVector3(s.position.x, s.position.y, s.position.z));
            if (s.compound || !primitiveBoxes) {
                auto compound = std::make_unique<btCompoundShape>(true);
                const int children = s.compound ? 10 : 1;
                for (int k = 0; k < children; ++k) {
                    const Vec3 at = s.compound ? ChildOffset(k) : Vec3(0);
                    const float half = s.compound ? kChildSize / 2 : 0.5f;
                    shapes.push_back(std::make_unique<btBoxShape>(btVector3(half, half, half)));
                    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)),
                                            shapes.back().get());
                }
                Add(std::move(compound), s.mass, pose, friction);
            } else {
                Add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), s.mass, pose, friction);
            }
        }
    }

    void Add(std::unique_ptr<btCollisionShape> shape, float mass, const btTransform& pose, float friction) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            if (shape->isCompound()) {
                // Principal axes, as the engine computes them (the layout is symmetric: identity).
                auto* compound = static_cast<btCompoundShape*>(shape.get());
                std::vector<btScalar> masses(static_cast<size_t>(compound->getNumChildShapes()),
                                             mass / static_cast<float>(compound->getNumChildShapes()));
                btTransform principal;
                compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
            } else {
                shape->calculateLocalInertia(mass, inertia);
            }
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = friction;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        shapes.push_back(std::move(shape));
    }

    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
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
    int layout = 0;
    for (auto _ : state) {
        World w(n, layout++ % kLayouts, args...);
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
