/*
 * Keeps the plain virtual call and the coroutine loop that engine code is compared with, the
 * Callgrind switches that bracket a measured region, and the median and counters that report a
 * paired timing.
 */
#include "bench/support/baselines.hpp"

#include <valgrind/callgrind.h>

#include <algorithm>

namespace gb::bench {

RawBase::~RawBase() = default;

// Neither final nor in an anonymous namespace: nothing lets a caller see past the vtable.
class RawTicker : public RawBase {
public:
    long long ticks = 0;
    void Update() override;
};
void RawTicker::Update() { ++ticks; }

std::unique_ptr<RawBase> MakeRawTicker() { return std::make_unique<RawTicker>(); }

// The cast is unchecked, so every item must come from MakeRawTicker.
long long RawTicks(const std::vector<std::unique_ptr<RawBase>>& items) {
    long long sum = 0;
    for (const auto& it : items) sum += static_cast<const RawTicker&>(*it).ticks;
    return sum;
}

BareCoroutine BareLoop(long long& counter) {
    for (;;) {
        ++counter;
        co_await std::suspend_always{};
    }
}

void BeginInstructions() {
    // The toggle only flips the state, so collection must be off on entry and calls must stay
    // paired.
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
}

void EndInstructions(const std::string& label) {
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

void PauseInstructions() { CALLGRIND_TOGGLE_COLLECT; }
void ResumeInstructions() { CALLGRIND_TOGGLE_COLLECT; }

bool UnderValgrind() { return RUNNING_ON_VALGRIND != 0; }

// Taken by value because nth_element reorders it. An even count gives the upper middle: {4, 1, 3,
// 2} gives 3.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void PairedTiming::Report(benchmark::State& state) const {
    state.counters["ns_per_unit"] = engineNsPerUnit;
    state.counters["baseline_ns_per_unit"] = baselineNsPerUnit;
    state.counters["ratio_to_baseline"] = Ratio();
}

}  // namespace gb::bench
