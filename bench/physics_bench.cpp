// PhysicsWorld against a bare Bullet world stepping the same bodies, falling and at rest.
//
// Two scenes, each at several sizes:
//   Pile          N bodies (10, 50, 200, 800) dropped in layers onto a static slab, where they
//                 collide and settle; every fifth is a compound of ten small boxes, the rest
//                 single unit boxes.
//   Compound40    N bodies (2, 20), each a compound of 40 boxes in a flat 8 x 5 block (a vehicle's
//                 sections), dropped in two layers.
// and two phases:
//   Falling       100 fixed steps of 0.02 s from a fresh world (falling, landing, settling).
//   AtRest        100 steps of a world that has settled and gone to sleep (settled once, untimed).
// Each iteration steps both worlds the same number of steps, in alternating order, timed as the
// stepping thread's CPU time; building the worlds is not timed:
//   ours          the engine: scene objects, components, PhysicsWorld (poses pushed and pulled,
//                 contact tracking, materials per collider, one compound per body).
//   bare          btDiscreteDynamicsWorld with the same bodies built the same way, to the last
//                 bit, and the engine's one non-default world setting (bounds refreshed for
//                 awake objects only), nothing read back. It takes bit-identical steps (the
//                 counter `same` says so: 1 when every centre of mass matches bit for bit): a
//                 heap of boxes is chaotic, and any other difference changes how many contacts
//                 the solver meets by several percent either way.
// Counters: `ratio` is ours / bare (the goal is at most 1.15), `per_step` and `bare_per_step` the
// time of one step, `awake` the bodies awake after the timed steps (0 at rest).
// CompoundRule/Falling compares the bare world with one where each single box is a plain
// btBoxShape, as code written straight against Bullet would have it: the cost of the
// one-compound-per-body rule (its heap falls differently).
//
// Instructions: the timed steps run in StepWorld, so callgrind can count them alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*StepWorld*'
//       bench_physics_bench --benchmark_filter='Pile/AtRest/50$' --benchmark_min_time=0.001
//   (one command line)
//   callgrind_annotate --inclusive=yes callgrind.out.* | grep StepWorld
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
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
constexpr int kSettleSteps = 1500;     // 30 s: long enough for every pile here to fall asleep
constexpr float kFriction = 0.6f;      // the engine's default, combined by the average

// A compound body's children: boxes of `size` in a block `columns` wide, two deep in the pile's
// case and five in the vehicle's, centred on the body.
struct CompoundShape {
    int children;
    int columns;
    float size;
    Vec3 Offset(int k) const {
        const int rows = children / columns;
        return {(static_cast<float>(k % columns) - 0.5f * static_cast<float>(columns - 1)) * size, 0,
                (static_cast<float>(k / columns) - 0.5f * static_cast<float>(rows - 1)) * size};
    }
};

struct Scenario {
    int compoundEvery;  // every n-th body is a compound, the others unit boxes
    CompoundShape compound;
    float spacing;      // between bodies of one layer
    int perLayer;       // 0: a square layer sized to the count
};

constexpr Scenario kPile{5, {10, 5, 0.4f}, 2.5f, 0};
constexpr Scenario kCompound40{1, {40, 8, 0.5f}, 5.0f, 10};

struct BodyPlan {
    Vec3 position;
    gb::Quat rotation;
    bool compound;
    float mass;
};

// Layers of bodies on a square grid (about four layers whatever the count), each layer 1.6 m
// above the one below and shifted by half a cell, every body a little turned.
std::vector<BodyPlan> Layout(const Scenario& sc, int n) {
    const int perLayer = sc.perLayer > 0 ? sc.perLayer : std::max(4, static_cast<int>(std::ceil(n / 4.0)));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(perLayer))));
    std::vector<BodyPlan> plans;
    for (int i = 0; i < n; ++i) {
        const int layer = i / perLayer, cell = i % perLayer;
        const float shift = 0.5f * sc.spacing * static_cast<float>(layer % 2);
        const float half = 0.5f * sc.spacing * static_cast<float>(side - 1);
        BodyPlan s;
        s.position = {static_cast<float>(cell % side) * sc.spacing - half + shift, 1.5f + 1.6f * static_cast<float>(layer),
                      static_cast<float>(cell / side) * sc.spacing - half + shift};
        s.rotation = gb::QuatFromEuler({static_cast<float>(i * 7 % 20), static_cast<float>(i * 37 % 360), 0});
        s.compound = i % sc.compoundEvery == 0;
        s.mass = s.compound ? static_cast<float>(sc.compound.children) * 0.4f : 1;
        plans.push_back(s);
    }
    return plans;
}

// --- Ours --------------------------------------------------------------------------------------

struct OurWorld {
    gb::Log log;
    gb::GameTime time;
    std::unique_ptr<gb::Scene> scene;
    std::vector<gb::PhysicsBody*> bodies;

    OurWorld(const Scenario& sc, int n) {
        gb::Services services;
        services.log = &log;
        services.time = &time;
        scene = std::make_unique<gb::Scene>("bench", services);
        scene->AddSystem(std::make_unique<gb::PhysicsWorld>(*scene));
        gb::SceneObject& ground = scene->CreateObject("Ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.AddComponent<gb::BoxCollider>().size = {400, 1, 400};
        for (const BodyPlan& s : Layout(sc, n)) {
            gb::SceneObject& o = scene->CreateObject("Body");
            o.SetPositionAndRotation(s.position, s.rotation);
            if (s.compound) {
                for (int k = 0; k < sc.compound.children; ++k) {
                    gb::SceneObject& child = scene->CreateObject("Part", &o);
                    child.SetLocalPosition(sc.compound.Offset(k));
                    child.AddComponent<gb::BoxCollider>().size = Vec3(sc.compound.size);
                }
            } else {
                o.AddComponent<gb::BoxCollider>();
            }
            auto& body = o.AddComponent<gb::PhysicsBody>();
            body.mass = s.mass;
            bodies.push_back(&body);
        }
        // Bullet's objects made now, as the bare world makes them in its constructor.
        gb::PhysicsWorld::Of(*scene)->SyncTransforms();
    }
    void Step() {
        scene->RunFixedStep(kStep);
        time.time += kStep;
    }
    Vec3 CenterOfMass(size_t i) const { return bodies[i]->WorldCenterOfMass(); }
    int Awake() const {
        int awake = 0;
        for (const gb::PhysicsBody* b : bodies) awake += b->IsSleeping() ? 0 : 1;
        return awake;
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
    BareWorld(const Scenario& sc, int n, bool primitiveBoxes = false) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(200, 0.5f, 200)));
        statics.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& ground = *statics.back();
        ground.setCollisionShape(shapes.back().get());
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setFriction(friction);
        world.addCollisionObject(&ground);
        ground.forceActivationState(ISLAND_SLEEPING);
        for (const BodyPlan& s : Layout(sc, n)) {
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
            const int children = s.compound ? sc.compound.children : 1;
            std::vector<btScalar> weights;
            float total = 0;
            for (int k = 0; k < children; ++k) {
                const Vec3 at = s.compound ? sc.compound.Offset(k) : Vec3(0);
                const float half = s.compound ? sc.compound.size / 2 : 0.5f;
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
    Vec3 CenterOfMass(size_t i) const {
        const btVector3 c = bodies[i]->getCenterOfMassPosition();
        return {c.x(), c.y(), c.z()};
    }
};

// The stepping thread's own CPU time: other work on the machine does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The timed steps, out of line so that callgrind can count them alone (see the top).
template <class World>
[[gnu::noinline]] double StepWorld(World& w, int steps) {
    const double start = ThreadSeconds();
    for (int i = 0; i < steps; ++i) w.Step();
    return ThreadSeconds() - start;
}

bool SamePoses(const OurWorld& ours, const BareWorld& bare) {
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
        const Vec3 a = ours.CenterOfMass(i), b = bare.CenterOfMass(i);
        if (std::memcmp(&a, &b, sizeof a) != 0) return false;
    }
    return true;
}

struct Totals {
    double ours = 0, bare = 0;
    long long allocations = 0;
    void Step(benchmark::State& state, OurWorld& o, BareWorld& b) {
        const long long before = gb::bench::Allocations();
        double tOurs = 0, tBare = 0;
        // Alternating which goes first: neither always meets the caches the other left.
        if (state.iterations() % 2 == 0) {
            tOurs = StepWorld(o, kStepsPerIteration);
            tBare = StepWorld(b, kStepsPerIteration);
        } else {
            tBare = StepWorld(b, kStepsPerIteration);
            tOurs = StepWorld(o, kStepsPerIteration);
        }
        allocations += gb::bench::Allocations() - before;
        ours += tOurs;
        bare += tBare;
        state.SetIterationTime(tOurs);
    }
    void Report(benchmark::State& state, const OurWorld& o, const BareWorld& b) const {
        const double steps = static_cast<double>(kStepsPerIteration) * static_cast<double>(state.iterations());
        state.counters["ratio"] = ours / bare;
        state.counters["per_step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["bare_per_step"] = bare / steps;
        // Both worlds together; Bullet takes its own memory from malloc through btAlignedAlloc.
        state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
        state.counters["awake"] = o.Awake();
        state.counters["same"] = SamePoses(o, b) ? 1 : 0;
    }
};

void Falling(benchmark::State& state, const Scenario& sc) {
    const int n = static_cast<int>(state.range(0));
    Totals totals;
    std::unique_ptr<OurWorld> ours;
    std::unique_ptr<BareWorld> bare;
    for (auto _ : state) {
        state.PauseTiming();
        ours.reset();
        bare.reset();
        ours = std::make_unique<OurWorld>(sc, n);
        bare = std::make_unique<BareWorld>(sc, n);
        state.ResumeTiming();
        totals.Step(state, *ours, *bare);
    }
    totals.Report(state, *ours, *bare);
}

void AtRest(benchmark::State& state, const Scenario& sc) {
    const int n = static_cast<int>(state.range(0));
    OurWorld ours(sc, n);
    BareWorld bare(sc, n);
    for (int i = 0; i < kSettleSteps; ++i) {
        ours.Step();
        bare.Step();
    }
    Totals totals;
    for (auto _ : state) totals.Step(state, ours, bare);
    totals.Report(state, ours, bare);
}

void PileFalling(benchmark::State& state) { Falling(state, kPile); }
void PileAtRest(benchmark::State& state) { AtRest(state, kPile); }
void Compound40Falling(benchmark::State& state) { Falling(state, kCompound40); }
void Compound40AtRest(benchmark::State& state) { AtRest(state, kCompound40); }

// Bare world with compounds as the engine builds them against plain boxes: `ratio` is the cost
// of one compound per body.
void CompoundRule(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double same = 0, primitive = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<BareWorld>(kPile, n, false);
        auto b = std::make_unique<BareWorld>(kPile, n, true);
        state.ResumeTiming();
        const double t = StepWorld(*a, kStepsPerIteration);
        primitive += StepWorld(*b, kStepsPerIteration);
        same += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = same / primitive;
}

}  // namespace

BENCHMARK(PileFalling)->Name("Pile/Falling")->Arg(10)->Arg(50)->Arg(200)->Arg(800)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PileAtRest)->Name("Pile/AtRest")->Arg(10)->Arg(50)->Arg(200)->Arg(800)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Compound40Falling)->Name("Compound40/Falling")->Arg(2)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Compound40AtRest)->Name("Compound40/AtRest")->Arg(2)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CompoundRule)->Name("CompoundRule/Falling")->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
