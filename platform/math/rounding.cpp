#include "platform/math/rounding.hpp"

#include <cmath>
#include <limits>

namespace gb {

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    // For |value| >= 2^52 every double is a whole number, floor is the value and the fraction 0;
    // below that, value - floor(value) is exact.
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below + 1;
    if (fraction < 0.5) {
        rounded = below;
    } else if (fraction == 0.5 && std::fmod(below, 2.0) == 0) {
        rounded = below;
    }
    return rounded == 0 ? std::copysign(0.0, value) : rounded;
}

int RoundHalfEvenToInt(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = RoundHalfEven(value);
    // Both limits are exact doubles, so these comparisons decide the range without overflow.
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

}  // namespace gb
