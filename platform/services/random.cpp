#include "platform/services/random.hpp"

#include <algorithm>
#include <cmath>

namespace gb {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// One fixed stream for every seed; the seed picks the starting point within it.
constexpr uint64_t kStream = 54;
constexpr uint32_t kFloatSteps = (1u << 24) - 1;  // a float holds 24 significant bits exactly
}  // namespace

void Random::Seed(uint64_t seed) {
    m_state = 0;
    m_increment = (kStream << 1u) | 1u;
    NextBits();
    m_state += seed;
    NextBits();
}

uint32_t Random::NextBits() {
    const uint64_t old = m_state;
    m_state = old * kMultiplier + m_increment;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((-rotation) & 31u));
}

float Random::FloatFromBits(uint32_t draw, float min, float max) {
    const uint32_t step = draw >> 8;
    if (step == 0) return min;
    if (step == kFloatSteps) return max;
    // In double with one correctly rounded fused step, so no compiler contraction or excess
    // precision can change the result from one platform to another.
    const double t = static_cast<double>(step) / kFloatSteps;
    const double span = static_cast<double>(max) - static_cast<double>(min);
    const auto value = static_cast<float>(std::fma(span, t, static_cast<double>(min)));
    const float low = std::min(min, max);
    const float high = std::max(min, max);
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

float Random::Range(float min, float max) { return FloatFromBits(NextBits(), min, max); }

float Random::Value() { return Range(0.0f, 1.0f); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Draws below 2^32 mod span would make the low values of the range more likely; skip them.
    const uint32_t threshold = (0u - span) % span;
    uint32_t draw = NextBits();
    while (draw < threshold) draw = NextBits();
    return static_cast<int>(static_cast<int64_t>(min) + draw % span);
}

}  // namespace gb
