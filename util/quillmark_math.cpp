#include "util/quillmark_math.hpp"

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/services/log.hpp"

namespace Quillmark {

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The repeated subtraction of GetQuotient, for it and GetRemainder; `operation` names the caller
// in the error. Nothing when the loop would never end, instead of hanging. Each step
// lowers `number` or leaves it where it is (the subtrahend is positive and rounding is
// monotonic), so a step that changes nothing is the only way not to finish. A step that does
// change it removes at least about half of `divideBy`, and `divideBy` is then no smaller than
// half a unit in the last place of `number`, so the count stays near 2^26 at most: an int holds it.
std::optional<int> CountSubtractions(float number, float divideBy, const char* operation) {
    if (!(divideBy > 0)) {  // also catches NaN
        gb::Log::Current().Error(std::string("Quillmark.Math.") + operation + ": divideBy must be positive, got " +
                                 Number(divideBy) + "; returning 0 instead of subtracting forever.");
        return std::nullopt;
    }
    int q = -1;
    while (true) {
        const float next = number - divideBy;
        ++q;
        if (!(next >= 0)) return q;
        if (next == number) {
            gb::Log::Current().Error(std::string("Quillmark.Math.") + operation + ": subtracting " +
                                     Number(divideBy) + " from " + Number(number) +
                                     " does not change it in single precision; returning 0 instead of "
                                     "subtracting forever.");
            return std::nullopt;
        }
        number = next;
    }
}

}  // namespace

int Math::GetQuotient(float number, float divideBy) {
    return CountSubtractions(number, divideBy, "GetQuotient").value_or(0);
}

// Returns the true remainder, `number` − q × `divideBy`, in single precision like the quotient
// (a formula of `divideBy` − q × `divideBy` would give −6 for 10 and 3).
float Math::GetRemainder(float number, float divideBy) {
    const std::optional<int> q = CountSubtractions(number, divideBy, "GetRemainder");
    if (!q) return 0;
    return number - static_cast<float>(*q) * divideBy;
}

float Math::RoundToDecimalPlaces(float value, int amountOfDecimalPlaces) {
    if (amountOfDecimalPlaces < 0 || amountOfDecimalPlaces > 15) {
        gb::Log::Current().Error(
            "Quillmark.Math.RoundToDecimalPlaces: amountOfDecimalPlaces must lie between 0 and 15, got " +
            std::to_string(amountOfDecimalPlaces) + "; the value is returned unrounded.");
        return value;
    }
    // Powers of ten up to 10^15 are exact doubles. std::nearbyint rounds in the current mode,
    // which is round-to-nearest-even unless someone has changed it: exact halves go to even.
    const double scale = std::pow(10.0, amountOfDecimalPlaces);
    const double scaled = static_cast<double>(value) * scale;
    return static_cast<float>(std::nearbyint(scaled) / scale);
}

float Math::GetAbsoluteDistance(float p1, float p2) {
    const float d = p2 - p1;
    return d < 0 ? -d : d;
}

// Returns the rounded int so that callers can use the result. Converting a NaN or out-of-range
// float to int is undefined in C++, so those are mapped explicitly.
int Math::RoundToInt(float value) {
    if (std::isnan(value)) return 0;
    const float rounded = std::nearbyint(value);
    if (rounded >= 2147483648.0f) return INT_MAX;
    if (rounded < -2147483648.0f) return INT_MIN;
    return static_cast<int>(rounded);
}

}  // namespace Quillmark
