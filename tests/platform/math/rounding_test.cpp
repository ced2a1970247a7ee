/*
 * Checks the double and int versions of half-to-even rounding against tables of inputs and exact
 * expected results. Ties go to the even neighbour. In the double version a zero keeps the input's
 * sign and infinities and NaN come back as they are; the int version clamps to the int range and
 * turns NaN into 0.
 */
#include "platform/math/rounding.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace gb {
namespace {

struct RoundCase {
    double input;
    double expected;
};

TEST(RoundHalfEven, SendsExactHalvesToTheEvenNeighbour) {
    const RoundCase cases[] = {
        {0.5, 0.0},   {1.5, 2.0},     {2.5, 2.0},   {3.5, 4.0},    {-0.5, -0.0},
        {-1.5, -2.0}, {-2.5, -2.0},   {19.5, 20.0}, {20.5, 20.0},  {28.5, 28.0},
        {2.4999, 2.0}, {2.5001, 3.0}, {-2.5001, -3.0}, {7.0, 7.0}, {0.0, 0.0},
        // The largest double below 0.5: adding 0.5 and flooring would give 1.
        {0.49999999999999994, 0.0},
        // Above 2^52 every double is whole; adding 0.5 would round it to a neighbour.
        {4503599627370497.0, 4503599627370497.0},
        {1e300, 1e300},
    };
    // The comparison treats -0.0 and 0.0 as equal, so the -0.5 row cannot tell them apart.
    for (const RoundCase& c : cases) EXPECT_EQ(RoundHalfEven(c.input), c.expected) << c.input;
}

TEST(RoundHalfEven, AZeroResultKeepsTheSignOfTheInput) {
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.5)));
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.4)));
    EXPECT_FALSE(std::signbit(RoundHalfEven(0.5)));
}

TEST(RoundHalfEven, NonFiniteValuesPassThrough) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundHalfEven(inf), inf);
    EXPECT_EQ(RoundHalfEven(-inf), -inf);
    // NaN is unequal even to itself, so only isnan can check it.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

struct ToIntCase {
    double input;
    int expected;
};

TEST(RoundHalfEvenToInt, RoundsAndSaturates) {
    // 2147483647.6 would round to one above INT_MAX and is clamped, while -2147483648.5 is a tie
    // whose even neighbour is INT_MIN itself.
    const ToIntCase cases[] = {
        {2.5, 2},
        {-1.5, -2},
        {44.5, 44},
        {2147483646.5, 2147483646},
        {2147483647.4, INT_MAX},
        {2147483647.6, INT_MAX},
        {1e10, INT_MAX},
        {-2147483648.5, INT_MIN},
        {-1e10, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::nan(""), 0},
    };
    for (const ToIntCase& c : cases) EXPECT_EQ(RoundHalfEvenToInt(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace gb
