// The whole fight frame of the shipped level against the bare physics library.
//
// Fight/<sections>/<arrows>: a headless fight (bench/fight/fight_scene.hpp) of two vehicles of
// that many sections each, with that many extra arrows, timed frame by frame against a bare
// Bullet world (bench/fight/bare_world.hpp) built by hand from the same bodies, compound shapes,
// poses, motions, materials, filters and sleep states the engine's world holds at that moment,
// and stepped the same way: one step of 0.02 s per frame. Each of 21 rounds times
// kFramesPerRound game frames while recording the state of every object as each step's
// simulation begins (the pushes, punches, forces and moves the fight put in), then times the
// same steps in the bare copy, each started from the recorded state: a copy left to coast would
// meet fewer contacts than the fight does. The copy is built once, before the first
// round, and takes every step of the fight, making, reshaping and removing objects as the game
// did, so that its contacts have the fight's history too (a resting contact's points build up
// over many steps). The copy's steps are timed, and the objects it makes, reshapes and removes
// as the game did (the game's frame pays for its own structural pass), but not the putting in of
// the states; the recording is taken off the game's frames (in time by its own clock, in
// instructions by leaving it out of the count).
// Medians of the rounds are reported, per frame, and the median of the rounds' ratios: each
// round's game frames against the bare steps timed right after them, so that a slow spell of a
// shared machine weighs on both sides of a ratio rather than on one side's median. The game
// frames' heap allocations are counted by source (the engine: our code and the standard library
// working for it; Bullet: what the library takes for itself). Bullet's simulation ticks are timed
// alone too, on both sides alike (bench/fight/bare_world.hpp, TickClock): the median ratio of
// the game's ticks to the copy's says how much of the frame's ratio is Bullet itself running
// slower inside the game's frame, and how much is the frame's own work around it.
//
// Load/ShippedLevel: the shipped level read, checked, built and run to its first frame, against
// reading and parsing its JSON and building the same bodies in a bare Bullet world.
// Memory/PeakRss: the peak resident memory of a process doing the first against one doing the
// second (this program run again with --fight-rss-probe). Memory/Reload1000: resident memory
// over 1,000 reloads of the shipped level.
//
// Instructions: bench/instruction_ratios.sh build/release/bench_fight_bench counts one round of
// each fight, and each load, in callgrind (pairs "<label>/baseline" and "<label>/engine").
// GB_FIGHT_ALL_ROUNDS=1 counts all 21 rounds under callgrind instead of one: the call tree of
// operator new then shows who allocates in the frames that do. A table of every figure, with the
// cost of each doubling of sections or arrows, is printed at the end of the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "bench/fight/bare_world.hpp"
#include "bench/fight/fight_scene.hpp"
#include "bench/support/baselines.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/json.hpp"

namespace gb::bench {
namespace {

constexpr int kRounds = 21;
constexpr int kFramesPerRound = 10;
// Rounds' worth of steps the copy takes before the first timed one: most before the arrows in
// flight are launched again, the last few after it.
constexpr int kWarmRounds = 50, kWarmRoundsInFlight = 5;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Figures kept for the table at the end, by benchmark label.
struct Figures {
    double engineNs = 0, bareNs = 0;
    double ratio = 0;  // the median of the rounds' ratios, engine to bare
    double tickRatio = 0;  // the same for Bullet's simulation ticks alone, inside the frame and bare
    double engineAllocs = 0, engineBulletAllocs = 0, bareBulletAllocs = 0;
    double allocatingShare = 0;  // of the frames, those that allocated at all
    double extra = 0;  // per benchmark: bodies, or memory figures
    std::string note;
};
std::map<std::string, Figures>& Table() {
    static std::map<std::string, Figures> table;
    return table;
}

// The median of each round's ratio of the game's time to the bare side's.
double MedianRatio(const std::vector<double>& game, const std::vector<double>& bare) {
    std::vector<double> ratios;
    for (size_t i = 0; i < game.size() && i < bare.size(); ++i)
        if (bare[i] > 0) ratios.push_back(game[i] / bare[i]);
    return ratios.empty() ? 0 : Median(std::move(ratios));
}

std::string FightLabel(int sections, int arrows) {
    return "fight/" + std::to_string(sections) + "s/" + std::to_string(arrows) + "a";
}

void BM_Fight(benchmark::State& state) {
    const FightSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const std::string label = FightLabel(size.sections, size.arrows);
    // Made here: built inside a counted window, these names were counted as the game's.
    // One pair of labels per round ("<label>#<round>/..."): instruction_ratios.sh reports the
    // round with the median ratio when several are counted.
    std::vector<std::string> bareLabels, engineLabels;
    for (int round = 0; round < kRounds; ++round) {
        bareLabels.push_back(label + "#" + std::to_string(round) + "/baseline");
        engineLabels.push_back(label + "#" + std::to_string(round) + "/engine");
    }
    FightScene fight(size);
    for (int i = 0; i < kFramesPerRound; ++i) fight.Frame();
    double heights = 0;
    int inFlight = 0;
    Figures figures;
    for (auto _ : state) {
        std::vector<double> bare, game, bareTicks, gameTicks;
        for (auto* list : {&bare, &game, &bareTicks, &gameTicks})
            list->reserve(kRounds);  // nothing of the bench's own allocated inside a counted window
        long long engineAllocs = 0, bulletAllocs = 0, bareAllocs = 0, allocatingFrames = 0, unfollowed = 0;
        const int rounds = std::getenv("GB_FIGHT_ALL_ROUNDS") || !UnderValgrind() ? kRounds : 1;
        StepRecorder recorder(fight.Physics(), kFramesPerRound);
        // One bare copy lives through the whole fight: it takes every step the game takes, from
        // the state the game's step started from, and has the objects the game has. Its contacts
        // then have the game's history (a resting contact's points build up over many steps),
        // which a copy made afresh for each round would lack. Five rounds were too few: at 40
        // sections the game's older contacts kept points the copy's younger ones did not have,
        // and Bullet itself did 1 % more work in the game's world than in the copy.
        const BareWorldLayout start = fight.DescribePhysics();
        recorder.Follow(start);
        BareWorld world(start);
        for (int warm = 0; warm < kWarmRounds; ++warm) {
            // The arrows in flight stay up for about 285 steps: launched again here, they are up
            // through the timed rounds.
            if (warm == kWarmRounds - kWarmRoundsInFlight) fight.LaunchFlyingArrows();
            recorder.Restart();
            for (int i = 0; i < kFramesPerRound; ++i) fight.Frame();
            for (int i = 0; i < recorder.Count(); ++i) {
                world.Apply(recorder.Step(i));
                world.Step(kFrameSeconds);
            }
        }
        const int inFlightBefore = fight.ArrowsInFlight();
        for (int round = 0; round < rounds; ++round) {
            // The game's frames, each step's inputs recorded as they reach the physics.
            recorder.Restart();
            {
                const AllocationWindow window;
                BeginInstructions();
                double seconds = 0;
                for (int i = 0; i < kFramesPerRound; ++i) {
                    const long long before = Allocations();
                    const double t0 = ThreadSeconds();
                    fight.Frame();
                    seconds += ThreadSeconds() - t0;
                    allocatingFrames += Allocations() != before ? 1 : 0;
                }
                EndInstructions(engineLabels[static_cast<size_t>(round)]);
                game.push_back((seconds - recorder.Seconds()) / kFramesPerRound);
                gameTicks.push_back(recorder.TickSeconds() / kFramesPerRound);
                const auto counts = window.Take();
                engineAllocs += counts.Total() - counts.Of(AllocSource::Bullet);
                bulletAllocs += counts.Of(AllocSource::Bullet);
            }
            // The same steps in the bare copy, each from the state the game's step started from.
            const AllocationWindow window;
            BeginInstructions();
            double seconds = 0;
            world.TakeTickSeconds();
            for (int i = 0; i < recorder.Count(); ++i) {
                PauseInstructions();
                seconds += world.Apply(recorder.Step(i));
                ResumeInstructions();
                const double t0 = ThreadSeconds();
                world.Step(kFrameSeconds);
                seconds += ThreadSeconds() - t0;
            }
            EndInstructions(bareLabels[static_cast<size_t>(round)]);
            bare.push_back(seconds / kFramesPerRound);
            bareTicks.push_back(world.TakeTickSeconds() / kFramesPerRound);
            bareAllocs += window.Take().Of(AllocSource::Bullet);
            for (int i = 0; i < recorder.Count(); ++i) unfollowed += recorder.Step(i).unfollowed;
        }
        heights += world.HeightSum();
        const double frames = static_cast<double>(rounds * kFramesPerRound);
        figures.bareNs = 1e9 * Median(bare);
        figures.engineNs = 1e9 * Median(game);
        figures.ratio = MedianRatio(game, bare);
        figures.tickRatio = MedianRatio(gameTicks, bareTicks);
        figures.engineAllocs = static_cast<double>(engineAllocs) / frames;
        figures.engineBulletAllocs = static_cast<double>(bulletAllocs) / frames;
        figures.bareBulletAllocs = static_cast<double>(bareAllocs) / frames;
        figures.allocatingShare = static_cast<double>(allocatingFrames) / frames;
        // Objects made or reshaped that the recorder had no room to describe: the copy went on
        // without them, and the figures are the less alike for it.
        figures.note = unfollowed > 0 ? std::to_string(unfollowed) + " object-steps not followed" : "";
        // The fight is the size it says only while its arrows are up.
        inFlight = std::min(inFlightBefore, fight.ArrowsInFlight());
        if (inFlight < fight.ArrowsMeantToFly())
            figures.note += (figures.note.empty() ? "" : "; ") + std::to_string(inFlight) + " of " +
                            std::to_string(fight.ArrowsMeantToFly()) + " arrows in flight throughout";
        state.SetIterationTime(figures.engineNs * 1e-9);
    }
    benchmark::DoNotOptimize(heights);
    const BareWorldLayout layout = fight.DescribePhysics();
    figures.extra = static_cast<double>(layout.objects.size());
    if (layout.unsupportedShapes > 0)
        figures.note += (figures.note.empty() ? "" : "; ") + std::to_string(layout.unsupportedShapes) + " shapes left out";
    state.counters["ns_per_frame"] = figures.engineNs;
    state.counters["bare_ns_per_step"] = figures.bareNs;
    state.counters["ratio"] = figures.ratio;
    state.counters["bullet_tick_ratio"] = figures.tickRatio;
    state.counters["engine_allocs_per_frame"] = figures.engineAllocs;
    state.counters["bullet_allocs_per_frame"] = figures.engineBulletAllocs;
    state.counters["bare_bullet_allocs_per_step"] = figures.bareBulletAllocs;
    state.counters["allocating_frames_percent"] = 100 * figures.allocatingShare;
    state.counters["bullet_objects"] = figures.extra;
    state.counters["scene_objects"] = static_cast<double>(fight.Objects());
    state.counters["arrows_in_flight"] = inFlight;
    Table()[label] = figures;
}

// --- Load --------------------------------------------------------------------------------------

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped level read and run to its first frame.
std::unique_ptr<Engine> LoadShippedLevel() {
    LevelLoadResult level = LoadLevelFile(ShippedLevelFile());
    if (!level.level) throw std::runtime_error("the shipped level does not load");
    auto engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(level.level)), nullptr);
    engine->LoadFirstScene();
    engine->RunFrame(kFrameSeconds);
    return engine;
}

BareWorldLayout ShippedLevelPhysics() {
    auto engine = LoadShippedLevel();
    PhysicsWorld& world = *PhysicsWorld::Of(engine->CurrentScene());
    return DescribeWorld(world.BulletWorld());
}

// Reading and parsing the level's JSON, building its bodies in a bare world and letting the
// parsed document go, as a program built straight on the two libraries would: the game's load
// frees its document too.
struct BareLevel {
    size_t jsonValues = 0;
    std::unique_ptr<BareWorld> world;
};
BareLevel BareLoad(const BareWorldLayout& layout) {
    BareLevel level;
    const Json json = Json::parse(ReadText(ShippedLevelFile()));
    level.world = std::make_unique<BareWorld>(layout);
    level.jsonValues = json.size();
    return level;
}

// Each round times the making of both (the parsed documents freed, the worlds kept), not their
// teardown, in the thread's CPU time; the first round is also counted in instructions.
void BM_LoadShippedLevel(benchmark::State& state) {
    const BareWorldLayout layout = ShippedLevelPhysics();
    std::vector<double> bare, game;
    bare.reserve(kRounds);
    game.reserve(kRounds);
    for (auto _ : state) {
        const int rounds = UnderValgrind() ? 1 : kRounds;
        for (int round = 0; round < rounds; ++round) {
            // Both sides share the heap, and the side that loads second finds the first one's
            // memory taken: it grows the heap and takes the page faults that go with it. Each
            // side goes first in every other round.
            BareLevel level;
            std::unique_ptr<Engine> engine;
            auto timeBare = [&] {
                BeginInstructions();
                const double t0 = ThreadSeconds();
                level = BareLoad(layout);
                bare.push_back(ThreadSeconds() - t0);
                EndInstructions("load/shipped/baseline");
                benchmark::DoNotOptimize(level.world->HeightSum() + static_cast<double>(level.jsonValues));
            };
            auto timeGame = [&] {
                BeginInstructions();
                const double t0 = ThreadSeconds();
                engine = LoadShippedLevel();
                game.push_back(ThreadSeconds() - t0);
                EndInstructions("load/shipped/engine");
                benchmark::DoNotOptimize(engine->Frame());
            };
            if (round % 2 == 0) {
                timeBare();
                timeGame();
            } else {
                timeGame();
                timeBare();
            }
        }
        state.SetIterationTime(Median(game));
    }
    Figures& f = Table()["load/shipped"];
    f.engineNs = 1e9 * Median(game);
    f.bareNs = 1e9 * Median(bare);
    f.ratio = MedianRatio(game, bare);
    f.extra = static_cast<double>(layout.objects.size());
    state.counters["ns_per_load"] = f.engineNs;
    state.counters["bare_ns_per_load"] = f.bareNs;
    state.counters["ratio"] = f.ratio;
}

// --- Memory ------------------------------------------------------------------------------------

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentRssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

const std::filesystem::path& ProgramPath() {
    static const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe");
    return path;
}

// This program run again as one probe; its peak resident memory in KiB, or -1.
long ProbePeakRss(const std::string& probe, const std::filesystem::path& layout) {
    const std::string command = ProgramPath().string() + " --fight-rss-probe=" + probe + " '" + layout.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long kb = -1;
    if (std::fscanf(pipe, "%ld", &kb) != 1) kb = -1;
    return pclose(pipe) == 0 ? kb : -1;
}

void BM_PeakRss(benchmark::State& state) {
    const std::filesystem::path layout = std::filesystem::temp_directory_path() / ("gridbrawl-fight-bench-" + std::to_string(getpid()) + ".layout");
    SaveLayout(ShippedLevelPhysics(), layout);
    long bare = 0, game = 0;
    for (auto _ : state) {
        bare = ProbePeakRss("bare", layout);
        game = ProbePeakRss("game", layout);
    }
    std::filesystem::remove(layout);
    state.counters["bare_peak_rss_mb"] = static_cast<double>(bare) / 1024;
    state.counters["game_peak_rss_mb"] = static_cast<double>(game) / 1024;
    state.counters["above_bare_mb"] = static_cast<double>(game - bare) / 1024;
    Figures& f = Table()["memory/peak_rss"];
    f.engineNs = static_cast<double>(game) / 1024;
    f.bareNs = static_cast<double>(bare) / 1024;
}

void BM_Reload1000(benchmark::State& state) {
    double growth = 0;
    long warm = 0, last = 0;
    for (auto _ : state) {
        auto engine = LoadShippedLevel();
        const std::string name = engine->Level().sceneName;
        for (int cycle = 1; cycle <= 1000; ++cycle) {
            engine->RequestSceneLoad(name);
            engine->RunFrame(kFrameSeconds);
            if (cycle == 100) warm = CurrentRssKb();
        }
        last = CurrentRssKb();
        growth = warm > 0 ? static_cast<double>(last - warm) / static_cast<double>(warm) : 0;
    }
    state.counters["rss_after_100_mb"] = static_cast<double>(warm) / 1024;
    state.counters["rss_after_1000_mb"] = static_cast<double>(last) / 1024;
    state.counters["growth_percent"] = 100 * growth;
    Figures& f = Table()["memory/reload1000"];
    f.engineNs = static_cast<double>(last) / 1024;
    f.bareNs = static_cast<double>(warm) / 1024;
}

// --- The table ---------------------------------------------------------------------------------

void PrintTable() {
    auto& table = Table();
    if (table.empty() || UnderValgrind()) return;
    // "tick": Bullet's simulation ticks inside the game's frames against the bare copy's.
    std::printf("\n%-22s %12s %12s %7s %7s %9s %9s %9s %7s %7s\n", "run", "game ns", "bare ns", "ratio", "tick",
                "game/fr", "bullet/fr", "bare/step", "alloc%", "bodies");
    for (const auto& [label, f] : table) {
        if (label.rfind("fight/", 0) != 0 && label != "load/shipped") continue;
        char tick[16] = "-";
        if (f.tickRatio > 0) std::snprintf(tick, sizeof tick, "%.3f", f.tickRatio);
        std::printf("%-22s %12.0f %12.0f %7.3f %7s %9.2f %9.2f %9.2f %7.1f %7.0f %s\n", label.c_str(), f.engineNs,
                    f.bareNs, f.ratio, tick, f.engineAllocs, f.engineBulletAllocs, f.bareBulletAllocs,
                    100 * f.allocatingShare, f.extra, f.note.c_str());
    }
    // Each doubling: sections at 50 arrows, arrows at 10 sections.
    auto doubling = [&](const std::string& from, const std::string& to) {
        const auto a = table.find(from), b = table.find(to);
        if (a == table.end() || b == table.end() || a->second.engineNs <= 0) return;
        std::printf("doubling %-16s -> %-16s game %5.2fx  bare %5.2fx\n", from.c_str(), to.c_str(),
                    b->second.engineNs / a->second.engineNs, b->second.bareNs / a->second.bareNs);
    };
    for (int s = 5; s < 40; s *= 2) doubling(FightLabel(s, 50), FightLabel(2 * s, 50));
    for (int a = 25; a < 100; a *= 2) doubling(FightLabel(10, a), FightLabel(10, 2 * a));
    if (auto m = table.find("memory/peak_rss"); m != table.end())
        std::printf("peak RSS: game %.1f MB, bare %.1f MB, above bare %.1f MB\n", m->second.engineNs, m->second.bareNs,
                    m->second.engineNs - m->second.bareNs);
    if (auto m = table.find("memory/reload1000"); m != table.end())
        std::printf("RSS over reloads: %.1f MB after 100, %.1f MB after 1000 (%+.2f %%)\n", m->second.bareNs,
                    m->second.engineNs, 100 * (m->second.engineNs - m->second.bareNs) / m->second.bareNs);
}

// The two processes of the memory check: each prints its peak resident memory in KiB.
int RunRssProbe(const std::string& probe, const std::filesystem::path& layoutFile) {
    if (probe == "bare") {
        BareWorldLayout layout;
        if (!LoadLayout(layout, layoutFile)) return 1;
        const BareLevel level = BareLoad(layout);
        benchmark::DoNotOptimize(level.world->HeightSum());
    } else if (probe == "game") {
        auto engine = LoadShippedLevel();
        benchmark::DoNotOptimize(engine->Frame());
    } else {
        return 2;
    }
    std::printf("%ld\n", PeakRssKb());
    return 0;
}

}  // namespace
}  // namespace gb::bench

BENCHMARK(gb::bench::BM_Fight)
    ->Name("Fight")
    ->ArgNames({"sections", "arrows"})
    ->Args({5, 50})
    ->Args({10, 50})
    ->Args({20, 50})
    ->Args({40, 50})
    ->Args({10, 25})
    ->Args({10, 100})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(gb::bench::BM_LoadShippedLevel)->Name("Load/ShippedLevel")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(gb::bench::BM_PeakRss)->Name("Memory/PeakRss")->Iterations(1);
BENCHMARK(gb::bench::BM_Reload1000)->Name("Memory/Reload1000")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    constexpr const char* kProbe = "--fight-rss-probe=";
    if (argc == 3 && std::strncmp(argv[1], kProbe, std::strlen(kProbe)) == 0)
        return gb::bench::RunRssProbe(argv[1] + std::strlen(kProbe), argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gb::bench::PrintTable();
    return 0;
}
