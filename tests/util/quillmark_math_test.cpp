// Quillmark.Math: tables of cases, the guarded misuse that would otherwise hang or fail, and
// NaN where it shows how comparisons go.
#include "util/quillmark_math.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "platform/services/log.hpp"
#include "tests/util/util_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace {

using Quillmark::Math;

// NaN compares unequal to itself, so a table row can pass it in but can't expect it back through
// EXPECT_EQ; the tests that expect NaN use std::isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using gb::testing::CaseName;

using MathTest = gb::utiltest::LogCaptureTest;

// --- GetQuotient ---------------------------------------------------------------------------

struct QuotientCase : gb::testing::NamedCase {
    float number;
    float divideBy;
    int quotient;
};

// The parameter comes in through WithParamInterface because the log-capturing base is already a
// test fixture; TestWithParam would bring in a second one. Inside the tests, Math:: keeps the
// function apart from this class of the same name.
class GetQuotient : public MathTest, public ::testing::WithParamInterface<QuotientCase> {};

TEST_P(GetQuotient, CountsWholeSubtractions) {
    const QuotientCase& c = GetParam();
    EXPECT_EQ(Math::GetQuotient(c.number, c.divideBy), c.quotient);
    // Zero is a valid quotient as well as the answer to misuse, so the error count is what tells
    // the two apart.
    EXPECT_EQ(Errors(), 0);
}

// 10 by 3 passes through 7, 4 and 1 before falling to -2, so three steps count. An infinite
// divisor takes 5 straight to minus infinity and none does. ManySteps stays below 2^24, where a
// float holds each whole number exactly, so no step of 1 is lost.
INSTANTIATE_TEST_SUITE_P(Cases, GetQuotient, ::testing::Values(
    QuotientCase{"TenByThree",            10,     3,     3},
    QuotientCase{"NineByThree",           9,      3,     3},   // lands on 0, which still counts
    QuotientCase{"ThreeByThree",          3,      3,     1},
    QuotientCase{"OneByTenthIsNine",      1,      0.1f,  9},   // single-precision steps fall short of 10
    QuotientCase{"PointThreeByTenth",     0.3f,   0.1f,  3},
    QuotientCase{"SevenPointFiveByTwoPointFive", 7.5f, 2.5f, 3},
    QuotientCase{"SmallerThanDivisor",    2,      3,     0},
    QuotientCase{"Zero",                  0,      1,     0},
    QuotientCase{"Negative",              -4,     2,     0},
    QuotientCase{"InfiniteDivisor",       5,      kInf,  0},
    QuotientCase{"NaNNumber",             kNaN,   1,     0},   // NaN >= 0 is false after one step
    QuotientCase{"ManySteps",             1 << 20, 1,    1 << 20}),
    CaseName);

struct MisuseCase : gb::testing::NamedCase {
    float number;
    float divideBy;
    // Part of the expected message, which shows which of the two guards caught the call: the one
    // on the divisor or the one on a subtraction without effect.
    const char* mentions;
};

class GetQuotientMisuse : public MathTest, public ::testing::WithParamInterface<MisuseCase> {};

// Each of these would subtract forever; here it is one error and 0.
TEST_P(GetQuotientMisuse, LogsAndReturnsZeroInsteadOfHanging) {
    const MisuseCase& c = GetParam();
    EXPECT_EQ(Math::GetQuotient(c.number, c.divideBy), 0);
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(LastErrorMentions("Quillmark.Math.GetQuotient: "));
    EXPECT_TRUE(LastErrorMentions(c.mentions));
}

// NaN fails each ordered comparison, so a guard written as divideBy <= 0 would let it through.
// Floats near 1e10 lie 1024 apart, so taking away 1 is lost in rounding. Just below 2^25 they lie
// 2 apart, and the tie at 2^25 - 1 goes to the even neighbour, 2^25 itself. Infinity minus 1 is
// still infinity.
INSTANTIATE_TEST_SUITE_P(Cases, GetQuotientMisuse, ::testing::Values(
    MisuseCase{"ZeroDivisor",      10,     0,     "divideBy must be positive"},
    MisuseCase{"NegativeDivisor",  10,     -1,    "divideBy must be positive"},
    MisuseCase{"NaNDivisor",       10,     kNaN,  "divideBy must be positive"},
    MisuseCase{"NoProgress",       1e10f,  1,     "does not change it"},  // 1e10f - 1 == 1e10f
    MisuseCase{"StuckAtTwoTo25",   33554432.0f, 1, "does not change it"},  // 2^25 - 1 rounds back to 2^25
    MisuseCase{"InfiniteNumber",   kInf,   1,     "does not change it"}),
    CaseName);

// --- GetRemainder (the sound number - q * divideBy; see the header) -------------------------

TEST_F(MathTest, GetRemainderIsWhatTheQuotientLeaves) {
    EXPECT_EQ(Math::GetRemainder(10, 3), 1);   // divideBy - q * divideBy would give -6
    EXPECT_EQ(Math::GetRemainder(9, 3), 0);
    EXPECT_EQ(Math::GetRemainder(2, 3), 2);
    // A negative number comes back unchanged, so the result is not confined to the range from 0 to
    // divideBy.
    EXPECT_EQ(Math::GetRemainder(-4, 2), -4);  // quotient 0
    // Compared with a tolerance, as 0.1f is not exactly a tenth and the product and difference may
    // round.
    EXPECT_NEAR(Math::GetRemainder(1, 0.1f), 0.1f, 1e-6f);  // 9 tenths fit, about a tenth is left
    EXPECT_EQ(Errors(), 0);
}

TEST_F(MathTest, GetRemainderMisuseLogsAndReturnsZero) {
    EXPECT_EQ(Math::GetRemainder(10, 0), 0);
    // One misuse must give one error, under the name of the method that was called, even though
    // the remainder is defined through the quotient.
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(LastErrorMentions("Quillmark.Math.GetRemainder: divideBy must be positive"));
}

// --- RoundToDecimalPlaces --------------------------------------------------------------------

struct RoundCase : gb::testing::NamedCase {
    float value;
    int places;
    // Compared exactly, so the result must be the very float that the literal gives, not merely
    // one close to it.
    float rounded;
};

class RoundToDecimalPlaces : public MathTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(RoundToDecimalPlaces, RoundsHalvesToEven) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(Math::RoundToDecimalPlaces(c.value, c.places), c.rounded);
    EXPECT_EQ(Errors(), 0);
}

// The value is scaled, rounded to a whole number and scaled back: 123.456 becomes 12345.6, then
// 12346, then 123.46. Only a tie looks at evenness, so 37.5 goes up to 38 and 12.5 down to 12,
// while -1.6 simply goes to its nearest whole number, -2.
INSTANTIATE_TEST_SUITE_P(Cases, RoundToDecimalPlaces, ::testing::Values(
    RoundCase{"TwoPointFiveDown",      2.5f,     0,  2},
    RoundCase{"ThreePointFiveUp",      3.5f,     0,  4},
    RoundCase{"NegativeHalfToEven",    -2.5f,    0,  -2},
    RoundCase{"OnePointTwoFive",       1.25f,    1,  1.2f},   // 12.5 exactly, down to 12
    RoundCase{"OnePointThreeFive",     1.35f,    1,  1.4f},   // 1.35f is a little above 1.35
    RoundCase{"EighthToTwoPlaces",     0.125f,   2,  0.12f},  // exact half, down to even
    RoundCase{"ThreeEighths",          0.375f,   2,  0.38f},  // exact half, up to even
    RoundCase{"FloatBelowTheHalf",     1.005f,   2,  1.0f},   // 1.005f is 1.00499999...
    RoundCase{"TwoPlaces",             123.456f, 2,  123.46f},
    RoundCase{"NegativeTwoPlaces",     -0.016f,  2,  -0.02f},
    RoundCase{"AlreadyRound",          7,        15, 7},
    RoundCase{"ZeroPlacesNearest",     2.6f,     0,  3}),
    CaseName);

// -1 and 16 sit just outside the two bounds, so a bound that is off by one shows up here. The
// accepted ends, 0 and 15, are covered by the table above.
TEST_F(MathTest, RoundToDecimalPlacesOutsideZeroToFifteenLogsAndKeepsTheValue) {
    EXPECT_EQ(Math::RoundToDecimalPlaces(1.2345f, -1), 1.2345f);
    EXPECT_EQ(Math::RoundToDecimalPlaces(1.2345f, 16), 1.2345f);
    EXPECT_EQ(Errors(), 2);
    EXPECT_TRUE(LastErrorMentions("Quillmark.Math.RoundToDecimalPlaces: amountOfDecimalPlaces must lie between 0 "
                                  "and 15, got 16"));
}

TEST_F(MathTest, RoundToDecimalPlacesPassesNaNThrough) {
    EXPECT_TRUE(std::isnan(Math::RoundToDecimalPlaces(kNaN, 2)));
}

// --- GetAbsoluteDistance ---------------------------------------------------------------------

struct DistanceCase : gb::testing::NamedCase {
    float p1;
    float p2;
    float distance;
};

// No log capture here: the tests of this function check its result alone.
class GetAbsoluteDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(GetAbsoluteDistance, IsTheUnsignedDifference) {
    const DistanceCase& c = GetParam();
    EXPECT_EQ(Math::GetAbsoluteDistance(c.p1, c.p2), c.distance);
}

// 175 and 185 both lie 5 from 180, so the side does not matter. Infinity can be checked with
// EXPECT_EQ, since it equals itself.
INSTANTIATE_TEST_SUITE_P(Cases, GetAbsoluteDistance, ::testing::Values(
    DistanceCase{"FiveToTwo",        5,     2,    3},
    DistanceCase{"TwoToFive",        2,     5,    3},
    DistanceCase{"AcrossZero",       -1,    1,    2},
    DistanceCase{"Same",             4,     4,    0},
    DistanceCase{"HeadingBelow180",  175,   180,  5},   // the crossbow's heading check
    DistanceCase{"HeadingAbove180",  185,   180,  5},
    DistanceCase{"InfiniteAway",     0,     kInf, kInf}),
    CaseName);

// Kept out of the table because its EXPECT_EQ would fail even on the right result. NaN is tried in
// both positions, so neither argument may be dropped by a comparison.
TEST(GetAbsoluteDistanceNaN, IsNaNAndSoNeverCloserThanAnything) {
    const float d = Math::GetAbsoluteDistance(kNaN, 180);
    EXPECT_TRUE(std::isnan(d));
    EXPECT_FALSE(d < 5);  // a NaN heading never reads as reversed
    EXPECT_TRUE(std::isnan(Math::GetAbsoluteDistance(180, kNaN)));
}

// --- RoundToInt (returns the rounded int; see the header) ------------------------------------

struct RoundToIntCase : gb::testing::NamedCase {
    float value;
    int rounded;
};

class RoundToInt : public ::testing::TestWithParam<RoundToIntCase> {};

TEST_P(RoundToInt, RoundsHalvesToEven) {
    EXPECT_EQ(Math::RoundToInt(GetParam().value), GetParam().rounded);
}

// Converting a float outside the int range is undefined in C++, so NaN and the huge values need
// results of their own: 0 and the nearer limit. INT_MIN is -2^31, which a float holds exactly, so
// it is in range and must come through unchanged. INT_MAX has no exact float; the nearest is 2^31,
// already one too large.
INSTANTIATE_TEST_SUITE_P(Cases, RoundToInt, ::testing::Values(
    RoundToIntCase{"TwoPointFive",          2.5f,    2},
    RoundToIntCase{"ThreePointFive",        3.5f,    4},
    RoundToIntCase{"MinusTwoPointFive",     -2.5f,   -2},
    RoundToIntCase{"OnePointFour",          1.4f,    1},
    RoundToIntCase{"MinusOnePointSix",      -1.6f,   -2},
    RoundToIntCase{"NaNIsZero",             kNaN,    0},
    RoundToIntCase{"TooLargeIsIntMax",      1e10f,   INT_MAX},
    RoundToIntCase{"TooSmallIsIntMin",      -1e10f,  INT_MIN},
    RoundToIntCase{"IntMinItself",          -2147483648.0f, INT_MIN}),
    CaseName);

}  // namespace
