// Cost of a drawn frame at the design screen's 1080x1920 with the software renderer: the shipped
// level's build phase with parts placed, against the same frame loop on a level with nothing to
// draw (clear, finish, read the clock). Each frame runs the game, draws it and waits for the
// drawing to finish, as `gridbrawl play` does before showing it. Needs a display (DISPLAY, or
// SDL_VIDEODRIVER=offscreen, which it picks when there is none); it reports heap allocations per
// frame too.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#if defined(GB_HAS_WINDOW)
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/play_session.hpp"

namespace gb {
namespace {

const std::string kContent = GB_CONTENT_DIR;

void RunFrames(benchmark::State& state, const std::filesystem::path& level, const std::string& input, int settleFrames) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PlayOptions options;
    options.level = level;
    options.dataDir = std::filesystem::temp_directory_path() / "gridbrawl-window-bench";
    options.screenshot = options.dataDir->string() + "/unused.png";  // the fixed frame time and the script
    options.frames = 1;
    if (!input.empty()) options.input = input;
    std::ostringstream out, err;
    PlaySession session(options, out, err);
    if (session.Open() != 0) {
        state.SkipWithError(("cannot open the window: " + err.str()).c_str());
        return;
    }
    for (int i = 0; i < settleFrames; ++i) session.RunFrame(1.0f / 60);
    const long long before = bench::Allocations();
    for (auto _ : state) session.RunFrame(1.0f / 60);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}

// The start tap, then two wheels, a block and the crossbow dragged onto the grid by frame 100.
void BM_BuildPhaseFrame(benchmark::State& state) {
    RunFrames(state, kContent + "/levels/arena.json", kContent + "/../docs/build.input", 100);
}
BENCHMARK(BM_BuildPhaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void BM_NothingToDrawFrame(benchmark::State& state) {
    const std::filesystem::path level = std::filesystem::temp_directory_path() / "gridbrawl-window-bench-empty.json";
    std::ofstream(level) << R"({"format": 1, "scene": "empty", "objects": []})";
    RunFrames(state, level, "", 100);
}
BENCHMARK(BM_NothingToDrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

}  // namespace
}  // namespace gb
#endif

BENCHMARK_MAIN();
