#pragma once
// What the engine's per-frame paths are measured against, and how: plain code doing the same work
// without the engine, defined in baselines.cpp so that the compiler cannot inline or devirtualise
// it into the benchmark, and a paired timing that runs baseline and engine in alternating batches
// in one run, so that both see the same machine load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <string>
#include <vector>

namespace gb::bench {

// A real out-of-line virtual call: the class is defined in another translation unit and is not
// final, so each call loads the vtable and jumps through it.
class RawBase {
public:
    virtual ~RawBase();
    virtual void Update() = 0;
};
std::unique_ptr<RawBase> MakeRawTicker();
// Sums the tickers' counts, so that the calls are observed.
long long RawTicks(const std::vector<std::unique_ptr<RawBase>>& items);

// A bare coroutine that counts and suspends forever: the floor for resuming a routine.
struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {}
    };
    std::coroutine_handle<promise_type> handle;
};
BareCoroutine BareLoop(long long& counter);

// Instructions of a region, counted when the program runs under
// `valgrind --tool=callgrind --collect-atstart=no` (bench/instruction_ratios.sh), one dump per
// region named by `label`; a no-op otherwise.
void BeginInstructions();
void EndInstructions(const std::string& label);
// Leaves work inside a region out of its count (from Pause to Resume).
void PauseInstructions();
void ResumeInstructions();
bool UnderValgrind();

struct PairedTiming {
    double baselineNsPerUnit = 0;
    double engineNsPerUnit = 0;
    double Ratio() const { return baselineNsPerUnit > 0 ? engineNsPerUnit / baselineNsPerUnit : 0; }
    // Adds ns_per_unit, baseline_ns_per_unit and ratio_to_baseline to the benchmark's counters.
    void Report(benchmark::State& state) const;
};

double Median(std::vector<double> values);

// Times one pass of `baseline` and one of `engine` (each `units` units of the same work) in
// alternating batches and gives the medians per unit. The first pair of passes is also counted
// in instructions as "<label>/baseline" and "<label>/engine".
template <class Baseline, class EngineSide>
PairedTiming TimePaired(const std::string& label, double units, Baseline&& baseline, EngineSide&& engine) {
    using Clock = std::chrono::steady_clock;
    BeginInstructions();
    baseline();
    EndInstructions(label + "/baseline");
    BeginInstructions();
    engine();
    EndInstructions(label + "/engine");
    if (UnderValgrind()) return {};
    // Batches of about 0.2 ms of baseline work, long enough for the clock.
    int passes = 1;
    for (;;) {
        const auto t0 = Clock::now();
        for (int i = 0; i < passes; ++i) baseline();
        if (Clock::now() - t0 > std::chrono::microseconds(200) || passes >= (1 << 20)) break;
        passes *= 2;
    }
    auto batch = [&](auto& fn) {
        const auto t0 = Clock::now();
        for (int i = 0; i < passes; ++i) fn();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / (passes * units);
    };
    std::vector<double> base, eng;
    for (int round = 0; round < 21; ++round) {
        base.push_back(batch(baseline));
        eng.push_back(batch(engine));
    }
    return {Median(base), Median(eng)};
}

}  // namespace gb::bench
