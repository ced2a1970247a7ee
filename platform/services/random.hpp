#pragma once
// The game's one random source. The generator (PCG32) and the mapping onto ranges are written out
// here rather than taken from <random>'s distributions, whose outputs differ between standard
// libraries: a level, a seed and an input script give the same run on every platform.
#include <cstdint>

namespace gb {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    // Restarts the sequence; the same seed always gives the same draws.
    void Seed(uint64_t seed);

    // A float between the bounds, both included: equal bounds give exactly that value, and
    // bounds given the wrong way round give a value between them all the same.
    float Range(float min, float max);
    // An int from min up to, but not including, max; max <= min gives min. Every value of the
    // range is equally likely.
    int Range(int min, int max);
    // A float in [0, 1], both ends included.
    float Value();

    // How Range(float) turns one 32-bit draw into a value: the top 24 bits are spread evenly from
    // min (all bits clear) to max (all bits set), both hit exactly.
    static float FloatFromBits(uint32_t draw, float min, float max);

    // The next raw 32-bit output of the generator.
    uint32_t NextBits();

private:
    uint64_t m_state = 0;
    uint64_t m_increment = 0;
};

}  // namespace gb
