// Costs of the engine core's per-frame paths, each beside a plain loop doing the same work
// without the engine: hook dispatch, routine resumption, template instantiation, and the heap
// allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/scene/class_registry.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"



namespace gb {

class BenchTicker final : public Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

class BenchIdle final : public Component {
public:
    int ticks = 0;
};

class BenchWaiter final : public Component {
public:
    int resumes = 0;
    void Start() override { StartRoutine(Loop()); }

private:
    FrameRoutine Loop() {
        for (;;) {
            ++resumes;
            co_await NextFrame{};
        }
    }
};

class BenchSleeper final : public Component {
public:
    int wakes = 0;
    void Start() override { StartRoutine(Loop()); }

private:
    FrameRoutine Loop() {
        for (;;) {
            ++wakes;
            co_await WaitSeconds{0.1};
        }
    }
};

class BenchFixed final : public Component {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

GB_REGISTER_COMPONENT(BenchTicker) { cls.Field("ticks", &BenchTicker::ticks); }

namespace {

constexpr float kDt = 1.0f / 60.0f;

template <class T>
std::unique_ptr<Engine> EngineWith(int count) {
    auto engine = std::make_unique<Engine>(nullptr, nullptr);
    engine->LoadFirstScene();
    for (int i = 0; i < count; ++i) engine->CurrentScene().CreateObject("o").AddComponent<T>();
    engine->RunFrame(kDt);  // Start runs here
    return engine;
}

// A plain virtual call per object, the floor for any per-frame dispatch.
struct RawBase {
    virtual ~RawBase() = default;
    virtual void Update() = 0;
};
struct RawTicker final : RawBase {
    int ticks = 0;
    void Update() override { ++ticks; }
};

void BM_RawVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<RawBase>> items;
    for (int i = 0; i < state.range(0); ++i) items.push_back(std::make_unique<RawTicker>());
    for (auto _ : state) {
        for (auto& it : items) it->Update();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameWithUpdateComponents(benchmark::State& state) {
    auto engine = EngineWith<BenchTicker>(static_cast<int>(state.range(0)));
    for (auto _ : state) engine->RunFrame(kDt);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameWithIdleComponents(benchmark::State& state) {
    auto engine = EngineWith<BenchIdle>(static_cast<int>(state.range(0)));
    for (auto _ : state) engine->RunFrame(kDt);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameEmpty(benchmark::State& state) {
    auto engine = EngineWith<BenchIdle>(0);
    for (auto _ : state) engine->RunFrame(kDt);
}

void BM_RoutineResume(benchmark::State& state) {
    auto engine = EngineWith<BenchWaiter>(static_cast<int>(state.range(0)));
    for (auto _ : state) engine->RunFrame(kDt);
    state.counters["ns_per_resume"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char* kTemplateLevel = R"({
  "format": 1, "scene": "bench",
  "templates": { "section": { "name": "Section", "components": [ { "type": "BenchTicker" } ],
    "children": [
      { "id": "a", "name": "A", "components": [ { "type": "BenchTicker" } ] },
      { "name": "B" }, { "name": "C" }, { "name": "D" }, { "name": "E" },
      { "name": "F", "children": [ { "name": "G" }, { "name": "H" }, { "name": "I" } ] }
    ] } }
})";

void BM_InstantiateTenObjectTemplate(benchmark::State& state) {
    auto loaded = LoadLevelText(kTemplateLevel, "bench.json", ".");
    if (!loaded.level) {
        state.SkipWithError(loaded.errors.front().c_str());
        return;
    }
    auto level = std::shared_ptr<const LevelData>(std::move(loaded.level));
    Engine engine(level, nullptr);
    engine.LoadFirstScene();
    const ObjectTemplate& tmpl = *level->FindTemplate("section");
    Scene& scene = engine.CurrentScene();
    for (auto _ : state) {
        SceneObject& o = scene.Instantiate(tmpl, {1, 2, 3}, kIdentityQuat);
        scene.Destroy(o);
        state.PauseTiming();
        engine.RunFrame(kDt);  // sweeps the instance away, outside the measurement
        state.ResumeTiming();
    }
}

// The same ten objects made by hand: the floor for building a tree.
void BM_RawBuildTenObjects(benchmark::State& state) {
    struct RawObject {
        std::string name;
        std::vector<RawObject*> children;
        std::vector<std::unique_ptr<RawBase>> components;
    };
    for (auto _ : state) {
        std::vector<std::unique_ptr<RawObject>> objects;
        for (int i = 0; i < 10; ++i) {
            objects.push_back(std::make_unique<RawObject>());
            objects.back()->name = "Section";
            if (i > 0) objects[0]->children.push_back(objects.back().get());
        }
        objects[0]->components.push_back(std::make_unique<RawTicker>());
        objects[1]->components.push_back(std::make_unique<RawTicker>());
        benchmark::DoNotOptimize(objects);
    }
}

// A frame of a scene at rest: ticking components, per-step components, routines waiting a frame
// and waiting seconds. The aim is no heap allocation at all.
void BM_SteadyStateFrameAllocations(benchmark::State& state) {
    auto engine = std::make_unique<Engine>(nullptr, nullptr);
    engine->LoadFirstScene();
    Scene& scene = engine->CurrentScene();
    for (int i = 0; i < 1000; ++i) scene.CreateObject("t").AddComponent<BenchTicker>();
    for (int i = 0; i < 100; ++i) scene.CreateObject("w").AddComponent<BenchWaiter>();
    for (int i = 0; i < 100; ++i) scene.CreateObject("s").AddComponent<BenchSleeper>();
    for (int i = 0; i < 100; ++i) scene.CreateObject("f").AddComponent<BenchFixed>();
    for (int i = 0; i < 120; ++i) engine->RunFrame(kDt);  // warm every buffer
    const long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        engine->RunFrame(kDt);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames ? frames : 1);
}

}  // namespace

BENCHMARK(BM_RawVirtualLoop)->Arg(10000);
BENCHMARK(BM_FrameWithUpdateComponents)->Arg(10000);
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000);
BENCHMARK(BM_FrameEmpty);
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000);
BENCHMARK(BM_InstantiateTenObjectTemplate);
BENCHMARK(BM_RawBuildTenObjects);
BENCHMARK(BM_SteadyStateFrameAllocations);

}  // namespace gb

BENCHMARK_MAIN();
