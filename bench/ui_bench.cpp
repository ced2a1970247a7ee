// Cost of the UI event system per frame with 200 pointer targets on screen: at rest, while a drag
// hit-tests and moves every frame, and for a press-and-release; on a screen canvas and on a world
// canvas seen through a camera. Each benchmark also reports the heap allocations a frame makes,
// counted by bench/alloc_counter.hpp (every allocator entry point) after a warm-up.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#include <memory>

#include "platform/render/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/pointer_event.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_layout.hpp"



namespace gb {
namespace {

// A part that can be picked up and carried, as on a build grid.
class BenchCarry final : public Component {
public:
    int events = 0;
    void OnPointerDown(PointerEvent&) override { ++events; }
    void OnBeginDrag(PointerEvent&) override { ++events; }
    void OnDrag(PointerEvent& e) override {
        ++events;
        SetAnchoredPosition(Object(), AnchoredPosition(Object()) + e.delta);
    }
    void OnEndDrag(PointerEvent&) override { ++events; }
};

constexpr int kColumns = 10, kRows = 20;  // 200 targets
constexpr float kCell = 100;              // pixels on the screen canvas

// 200 images in a grid filling most of the screen, every other one carrying a handler and a
// fade group, under a few layers of plain parents as a real screen has.
struct UiScene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(nullptr, nullptr);
    Scene& S() { return engine->CurrentScene(); }

    explicit UiScene(bool world) {
        engine->LoadFirstScene();
        SceneObject& root = S().CreateObject("Canvas");
        auto& canvas = root.AddComponent<Canvas>();
        float unit = 1;  // canvas units per cell step
        if (world) {
            SceneObject& cam = S().CreateObject("Camera");
            cam.tag = "MainCamera";
            cam.SetPosition({0, 0, -10});
            auto& c = cam.AddComponent<Camera>();
            c.orthographic = true;
            c.orthographicSize = 10;
            canvas.renderMode = RenderMode::World;
            unit = 1.0f / 96;  // 10 units over 960 pixels
        }
        SceneObject& panel = S().CreateObject("Panel", &root);
        SceneObject& grid = S().CreateObject("Grid", &panel);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                SceneObject& cell = S().CreateObject("Cell", &grid);
                cell.SetLocalPosition({(static_cast<float>(c) - 4.5f) * kCell * unit * 0.9f,
                                       (static_cast<float>(r) - 9.5f) * kCell * unit * 0.9f, 0});
                cell.rect = {Vec2{kCell * unit * 0.8f}, {0.5f, 0.5f}, true};
                cell.AddComponent<UiImage>();
                if ((r + c) % 2 == 0) {
                    cell.AddComponent<FadeGroup>();
                    cell.AddComponent<BenchCarry>();
                }
            }
        engine->RunFrame(1.0f / 60);
    }
    Input& In() { return engine->GetInput(); }
    // The UI phase of one frame, then the end-of-frame input reset.
    void UiFrame() {
        S().RunUiEvents();
        In().BeginFrame();
    }
};

// A point on the first cell (which carries a handler): the bottom-left of the grid.
Vec2 FirstCell() { return {540 - 4.5f * kCell * 0.9f, 960 - 9.5f * kCell * 0.9f}; }

// Frames run before counting starts, so that buffers that grow once have grown.
constexpr int kWarmUpFrames = 30;

void Report(benchmark::State& state, long long allocations, double framesPerIteration) {
    const double frames = static_cast<double>(state.iterations()) * framesPerIteration;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["ns_per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UiFrameAtRest(benchmark::State& state) {
    UiScene scene(state.range(0) != 0);
    for (int i = 0; i < kWarmUpFrames; ++i) scene.UiFrame();
    const long long before = bench::Allocations();
    for (auto _ : state) scene.UiFrame();
    Report(state, bench::Allocations() - before, 1);
}

// The pointer held down and moving: a hit test and a drag step every frame.
void BM_UiFrameDragging(benchmark::State& state) {
    UiScene scene(state.range(0) != 0);
    scene.In().Press(FirstCell());
    scene.UiFrame();
    Vec2 p = FirstCell();
    scene.In().Move(p += Vec2{20, 0});
    scene.UiFrame();  // the drag begins
    float step = 1;
    auto frame = [&] {
        step = -step;  // back and forth, so the carried cell stays on the grid
        scene.In().Move(p += Vec2{step, 0});
        scene.UiFrame();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    const long long before = bench::Allocations();
    for (auto _ : state) frame();
    Report(state, bench::Allocations() - before, 1);
}

// A tap: the press frame and the release frame, each with its hit test.
void BM_UiPressAndRelease(benchmark::State& state) {
    UiScene scene(state.range(0) != 0);
    auto tap = [&] {
        scene.In().Press(FirstCell());
        scene.UiFrame();
        scene.In().Release(FirstCell());
        scene.UiFrame();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) tap();
    const long long before = bench::Allocations();
    for (auto _ : state) tap();
    Report(state, bench::Allocations() - before, 2);
}

// The question the driving and the start tap ask every frame.
void BM_IsPointerOverTarget(benchmark::State& state) {
    UiScene scene(state.range(0) != 0);
    scene.In().Move({1, 1});  // off every target: the whole list is tested
    UiEventSystem& events = *UiEventSystem::Of(scene.S());
    for (int i = 0; i < kWarmUpFrames; ++i) benchmark::DoNotOptimize(events.IsPointerOverTarget());
    const long long before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(events.IsPointerOverTarget());
    Report(state, bench::Allocations() - before, 1);
}

}  // namespace
}  // namespace gb

// Argument 0: screen canvas; 1: world canvas through an orthographic camera.
BENCHMARK(gb::BM_UiFrameAtRest)->Arg(0)->Arg(1);
BENCHMARK(gb::BM_UiFrameDragging)->Arg(0)->Arg(1);
BENCHMARK(gb::BM_UiPressAndRelease)->Arg(0)->Arg(1);
BENCHMARK(gb::BM_IsPointerOverTarget)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
