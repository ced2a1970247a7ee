/*
 * Pins the random generator down to exact bits, so that a seed gives the same game on every
 * platform. Some tests fix the raw sequence, others the mapping of a 32-bit draw onto a range. A
 * float range can return both of its ends, while an int range leaves out the upper one. Drawing
 * advances the generator, so several tests run two generators from the same seed and compare them
 * to see how many draws a call used.
 */
#include "platform/services/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>
#include "tests/support/named_case.hpp"

namespace gb {
namespace {

// The generator is taken by reference and moves on, so a second call continues the sequence where
// the first stopped.
std::vector<uint32_t> Draws(Random& random, int count) {
    std::vector<uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(random.NextBits());
    return draws;
}

TEST(Random, MatchesThePublishedPcg32Sequence) {
    // The reference generator's output for initial state 42 on stream 54.
    Random random(42);
    // The constructor gets a state and no stream, so these six values come out only while Random
    // itself uses stream 54.
    EXPECT_EQ(Draws(random, 6),
              (std::vector<uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random a(7);
    Random b(7);
    Random c(8);
    const std::vector<uint32_t> first = Draws(a, 64);
    EXPECT_EQ(first, Draws(b, 64));
    EXPECT_NE(first, Draws(c, 64));
    // This generator has already made 64 draws; seeding it again must leave no trace of them.
    a.Seed(7);
    EXPECT_EQ(Draws(a, 64), first) << "Seed restarts the sequence";
    Random defaulted;
    Random one(1);
    EXPECT_EQ(Draws(defaulted, 8), Draws(one, 8)) << "the default seed is 1";
}

TEST(Random, FloatRangePinnedForSeedOne) {
    // The mapping onto a range is part of what must not change between platforms or versions.
    Random random(1);
    // Nine significant digits are enough to name one float exactly, so the comparison needs no
    // tolerance.
    const float expected[] = {6.07114649f, 0.47637704f, 8.07006454f, 5.08484077f, 5.79079437f};
    for (float value : expected) EXPECT_EQ(random.Range(0.0f, 10.0f), value);
}

struct Bounds : gb::testing::NamedCase {
    float min;
    float max;
};

class RandomFloatRange : public ::testing::TestWithParam<Bounds> {};

TEST_P(RandomFloatRange, BothEndsAreHitExactly) {
    const float min = GetParam().min, max = GetParam().max;
    EXPECT_EQ(Random::FloatFromBits(0x00000000, min, max), min);
    // At both ends the low eight bits make no difference: 0x00 and 0xff give min, 0xffffff00 and
    // 0xffffffff give max. The upper 24 bits run from 0 to 0xffffff, as many as a float can hold
    // exactly.
    EXPECT_EQ(Random::FloatFromBits(0x000000ff, min, max), min);
    EXPECT_EQ(Random::FloatFromBits(0xffffffff, min, max), max);
    EXPECT_EQ(Random::FloatFromBits(0xffffff00, min, max), max);
}

TEST_P(RandomFloatRange, EveryDrawLiesBetweenTheBounds) {
    const float min = GetParam().min, max = GetParam().max;
    // The "Reversed" case has min 5 and max -5, so the bounds are sorted before comparing.
    const float low = std::fmin(min, max);
    const float high = std::fmax(min, max);
    Random random(3);
    for (int i = 0; i < 20000; ++i) {
        const float value = random.Range(min, max);
        ASSERT_GE(value, low);
        ASSERT_LE(value, high);
    }
    // One step above the lowest draw and one below the highest stay inside as well.
    EXPECT_GE(Random::FloatFromBits(0x100, min, max), low);
    EXPECT_LE(Random::FloatFromBits(0xfffffe00, min, max), high);
}

// These ranges strain the arithmetic. From -3.4e38 to 3.4e38 the difference max - min overflows a
// float to infinity, and beside 1e30 a lower bound of 1e-30 vanishes in rounding, yet both ends
// must come out exactly.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatRange,
                         ::testing::Values(Bounds{"ZeroToOne", 0, 1}, Bounds{"Positive", 28.5f, 44.5f},
                                           Bounds{"AcrossZero", -3, 7}, Bounds{"Reversed", 5, -5},
                                           Bounds{"TinyToHuge", 1e-30f, 1e30f}, Bounds{"NearlyEveryFloat", -3.4e38f, 3.4e38f},
                                           Bounds{"Tenths", 0.1f, 0.3f}),
                         gb::testing::CaseName);

TEST(Random, EqualFloatBoundsGiveExactlyThatValue) {
    Random random(5);
    for (float value : {0.0f, 0.1f, -2.75f, 1e-38f, 3.4e38f, 28.5f}) {
        // Blending two equal bounds can round to a neighbouring float; the exact comparison rules
        // that out.
        for (int i = 0; i < 100; ++i) ASSERT_EQ(random.Range(value, value), value);
    }
}

TEST(Random, ValueIsTheUnitRange) {
    EXPECT_EQ(Random::FloatFromBits(0, 0, 1), 0.0f);
    EXPECT_EQ(Random::FloatFromBits(0xffffffff, 0, 1), 1.0f);
    Random a(9);
    Random b(9);
    // Staying equal over 100 rounds also shows that both calls use up the same number of draws.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Value(), b.Range(0.0f, 1.0f));
}

TEST(Random, IntRangeDrawsEveryValueButTheUpperEnd) {
    Random random(11);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int value = random.Range(-2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LT(value, 3);
        seen.insert(value);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST(Random, IntRangeAtTheLimitsOfInt) {
    Random random(13);
    // The span from INT_MIN to INT_MAX in the next loop is 2^32 - 1, which does not fit an int, so
    // the width must not be computed in signed arithmetic.
    for (int i = 0; i < 1000; ++i) ASSERT_LT(random.Range(INT_MAX - 2, INT_MAX), INT_MAX);
    for (int i = 0; i < 1000; ++i) ASSERT_NE(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, EmptyOrReversedIntRangeGivesTheLowerBoundWithoutDrawing) {
    struct Case {
        int min;
        int max;
    };
    Random random(17);
    // Runs beside the tested generator without being asked for a range. If any of the four calls
    // had drawn, the next bits would differ.
    Random untouched(17);
    for (const Case c : {Case{4, 4}, Case{5, 4}, Case{0, -10}, Case{INT_MAX, INT_MIN}}) {
        EXPECT_EQ(random.Range(c.min, c.max), c.min);
    }
    EXPECT_EQ(random.NextBits(), untouched.NextBits()) << "an empty range consumes no draw";
}

TEST(Random, IntRangeIsNotBiasedTowardsLowValues) {
    // A span of 3 * 2^30: folding the 32-bit draw by modulo alone would give the lowest third of
    // the range half of all draws instead of a third.
    const int min = INT_MIN;
    const int max = 1 << 30;  // INT_MIN + 3 * 2^30
    Random random(19);
    int lowThird = 0;
    const int draws = 30000;
    // The limit is INT_MIN + 2^30, a third of the way up. With modulo alone, the 2^32 draws would
    // cover the span once and its lowest 2^30 values twice, so 2 of 4 equal parts would land here.
    for (int i = 0; i < draws; ++i) lowThird += random.Range(min, max) < min + (1 << 30);
    // With 30000 draws the standard deviation of the share is about 0.003, so 0.02 leaves ample
    // room for chance and still rejects a share of one half.
    EXPECT_NEAR(static_cast<double>(lowThird) / draws, 1.0 / 3.0, 0.02);
}

}  // namespace
}  // namespace gb
