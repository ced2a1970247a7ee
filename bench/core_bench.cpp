// Costs of the engine core's per-frame paths, each measured against plain code doing the same
// work without the engine (bench/support/baselines.cpp, another translation unit, so that no
// baseline is inlined or devirtualised into its loop): hook dispatch against a real virtual call
// per object, routine resumption against a bare coroutine resume, template instantiation and
// its removal against building and freeing the same tree by hand; then the heap allocations of
// a steady-state frame of a scene with physics, UI and routines in it.
//
// Each paired benchmark reports ns_per_unit (the engine), baseline_ns_per_unit and
// ratio_to_baseline, timed in alternating batches in the same run. Run
// bench/instruction_ratios.sh for the same pairs counted in instructions by callgrind.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "bench/support/baselines.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/pointer_event.hpp"
#include "platform/ui/ui_layout.hpp"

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

// Waits `Milliseconds` between wakes.
template <int Milliseconds>
class BenchSleeper final : public Component {
public:
    int wakes = 0;
    void Start() override { StartRoutine(Loop()); }

private:
    FrameRoutine Loop() {
        for (;;) {
            ++wakes;
            co_await WaitSeconds{Milliseconds / 1000.0};
        }
    }
};

// Keeps a body awake and its contacts changing: a push one way, then the other.
class BenchPusher final : public Component {
public:
    int steps = 0;
    void FixedUpdate() override {
        auto* body = Object().GetComponent<PhysicsBody>();
        if (body) body->AddForce({(steps++ / 25) % 2 ? -20.0f : 20.0f, 0, 0});
    }
};

// A UI target, dragged about during the frame.
class BenchCarry final : public Component {
public:
    int events = 0;
    void OnPointerDown(PointerEvent&) override { ++events; }
    void OnDrag(PointerEvent& e) override {
        ++events;
        SetAnchoredPosition(Object(), AnchoredPosition(Object()) + e.delta);
    }
};

// Calls itself again through a delayed call.
class BenchInvoker final : public Component {
public:
    int calls = 0;
    void Start() override { Invoke("Again", 0.05f); }
    void Again() {
        ++calls;
        Invoke("Again", 0.05f);
    }
};

GB_REGISTER_COMPONENT(BenchTicker) { cls.Field("ticks", &BenchTicker::ticks); }
GB_REGISTER_COMPONENT(BenchInvoker) { cls.Operation("Again", &BenchInvoker::Again); }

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

std::vector<std::unique_ptr<bench::RawBase>> RawTickers(int count) {
    std::vector<std::unique_ptr<bench::RawBase>> items;
    for (int i = 0; i < count; ++i) items.push_back(bench::MakeRawTicker());
    return items;
}

void RawUpdatePass(std::vector<std::unique_ptr<bench::RawBase>>& items) {
    for (auto& it : items) it->Update();
    benchmark::ClobberMemory();
}

// The Update phase: one hook dispatched to every ticking component.
void BM_UpdateDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto raw = RawTickers(n);
    auto engine = EngineWith<BenchTicker>(n);
    Scene& scene = engine->CurrentScene();
    for (auto _ : state) scene.RunStartAndUpdate();
    bench::TimePaired("UpdateDispatch/" + std::to_string(n), n, [&] { RawUpdatePass(raw); },
                      [&] { scene.RunStartAndUpdate(); })
        .Report(state);
    benchmark::DoNotOptimize(bench::RawTicks(raw));
}

// A whole frame of components that override no per-frame hook: it should cost an empty frame.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    auto empty = EngineWith<BenchIdle>(0);
    auto idle = EngineWith<BenchIdle>(static_cast<int>(state.range(0)));
    for (auto _ : state) idle->RunFrame(kDt);
    bench::TimePaired("IdleFrame/" + std::to_string(state.range(0)), 1, [&] { empty->RunFrame(kDt); },
                      [&] { idle->RunFrame(kDt); })
        .Report(state);
}

// The routine phase with every routine waiting one frame: one resume each.
void BM_RoutineResume(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto engine = EngineWith<BenchWaiter>(n);
    Scene& scene = engine->CurrentScene();
    auto phase = [&] {
        ++engine->Time().frameCount;  // a new frame: every routine is due
        scene.RunDelayedCallsAndRoutines();
    };
    long long bareCount = 0;
    std::vector<bench::BareCoroutine> bare;
    for (int i = 0; i < n; ++i) bare.push_back(bench::BareLoop(bareCount));
    auto barePass = [&] {
        for (auto& c : bare) c.handle.resume();
        benchmark::ClobberMemory();
    };
    for (auto _ : state) phase();
    bench::TimePaired("RoutineResume/" + std::to_string(n), n, barePass, phase).Report(state);
    benchmark::DoNotOptimize(bareCount);
    for (auto& c : bare) c.handle.destroy();
}

// The routine phase with `n` routines waiting 2,000,000 s (longer than any run of this benchmark), against the phase with ten: waiting
// routines should cost nothing per frame until they are due, however many wait.
void BM_RoutinesWaitingSeconds(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto none = EngineWith<BenchSleeper<2000000000>>(10);
    auto waiting = EngineWith<BenchSleeper<2000000000>>(n);
    auto phase = [](Engine& e) {
        ++e.Time().frameCount;
        e.Time().time += kDt;
        e.CurrentScene().RunDelayedCallsAndRoutines();
    };
    for (auto _ : state) phase(*waiting);
    bench::TimePaired("RoutinesWaiting/" + std::to_string(n), 1, [&] { phase(*none); }, [&] { phase(*waiting); })
        .Report(state);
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

// The same ten objects made and freed by hand: the floor for building a tree.
void RawBuildAndFreeTenObjects() {
    struct RawObject {
        std::string name;
        std::vector<RawObject*> children;
        std::vector<std::unique_ptr<bench::RawBase>> components;
    };
    std::vector<std::unique_ptr<RawObject>> objects;
    for (int i = 0; i < 10; ++i) {
        objects.push_back(std::make_unique<RawObject>());
        objects.back()->name = "Section";
        if (i > 0) objects[0]->children.push_back(objects.back().get());
    }
    objects[0]->components.push_back(bench::MakeRawTicker());
    objects[1]->components.push_back(bench::MakeRawTicker());
    benchmark::DoNotOptimize(objects);
}

// One instance made, marked for removal and swept away, all timed, as the baseline's tree is
// built and freed.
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
    auto instantiateAndRemove = [&] {
        scene.Destroy(scene.Instantiate(tmpl, {1, 2, 3}, kIdentityQuat));
        scene.RunEndOfFrame();
    };
    for (auto _ : state) instantiateAndRemove();
    bench::TimePaired("Instantiate10", 1, RawBuildAndFreeTenObjects, instantiateAndRemove).Report(state);
}

// A scene at play: a pile of bodies resting on the ground with one kept moving, UI targets with
// a drag in progress, components ticking and stepping, routines waiting a frame and waiting
// seconds, delayed calls. Counted after a warm-up that fills every buffer; the aim is no heap
// allocation at all, and whatever Bullet allocates is counted apart.
struct PlayingScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(nullptr, nullptr);
    Vec2 pointer{540, 960};
    float step = 1;

    PlayingScene() {
        engine->LoadFirstScene();
        Scene& scene = engine->CurrentScene();
        for (int i = 0; i < 1000; ++i) scene.CreateObject("t").AddComponent<BenchTicker>();
        for (int i = 0; i < 100; ++i) scene.CreateObject("w").AddComponent<BenchWaiter>();
        for (int i = 0; i < 100; ++i) scene.CreateObject("s").AddComponent<BenchSleeper<100>>();
        for (int i = 0; i < 20; ++i) scene.CreateObject("i").AddComponent<BenchInvoker>();
        AddPile(scene);
        AddCanvas(scene);
        engine->RunFrame(kDt);
        engine->GetInput().Press(pointer);
    }
    static void AddPile(Scene& scene) {
        SceneObject& ground = scene.CreateObject("Ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {100, 1, 100};
        for (int i = 0; i < 50; ++i) {
            SceneObject& o = scene.CreateObject("Body");
            o.SetPosition({static_cast<float>(i % 5) * 1.5f, 0.5f + 1.2f * static_cast<float>(i / 25),
                           static_cast<float>(i / 5 % 5) * 1.5f});
            o.AddComponent<BoxCollider>();
            o.AddComponent<PhysicsBody>();
            if (i == 0) o.AddComponent<BenchPusher>();
        }
    }
    static void AddCanvas(Scene& scene) {
        SceneObject& root = scene.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        for (int i = 0; i < 100; ++i) {
            SceneObject& cell = scene.CreateObject("Cell", &root);
            cell.SetLocalPosition({static_cast<float>(i % 10) * 90 - 405, static_cast<float>(i / 10) * 90 - 405, 0});
            cell.rect = {Vec2{80}, {0.5f, 0.5f}, true};
            cell.AddComponent<UiImage>();
            cell.AddComponent<BenchCarry>();
        }
    }
    void Frame() {
        step = -step;  // back and forth, so the carried cell stays on the screen
        engine->GetInput().Move(pointer += Vec2{20 * step, 0});
        engine->RunFrame(kDt);
    }
};

void BM_SteadyStateFrameAllocations(benchmark::State& state) {
    PlayingScene scene;
    for (int i = 0; i < 240; ++i) scene.Frame();  // warm every buffer, let the pile settle
    const bench::AllocationWindow window;
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame();
        ++frames;
    }
    const auto counts = window.Take();
    const double per = 1.0 / static_cast<double>(frames ? frames : 1);
    state.counters["allocs_per_frame"] = static_cast<double>(counts.Total()) * per;
    state.counters["engine_allocs_per_frame"] = static_cast<double>(counts.Of(bench::AllocSource::Engine)) * per;
    state.counters["bullet_allocs_per_frame"] = static_cast<double>(counts.Of(bench::AllocSource::Bullet)) * per;
    // Ten more seconds of frames as one region, for callgrind: who allocates shows in its call tree.
    bench::BeginInstructions();
    for (int i = 0; i < 600; ++i) scene.Frame();
    bench::EndInstructions("SteadyState600Frames/engine");
}

}  // namespace

BENCHMARK(BM_UpdateDispatch)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000);
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000);
BENCHMARK(BM_RoutinesWaitingSeconds)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_InstantiateTenObjectTemplate);
BENCHMARK(BM_SteadyStateFrameAllocations);

}  // namespace gb

BENCHMARK_MAIN();
