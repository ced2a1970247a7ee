#pragma once
// Quillmark.Math: stateless number helpers. The vehicle assembly rounds sprite
// positions with RoundToDecimalPlaces and the crossbow compares headings with
// GetAbsoluteDistance; the rest belongs to the library and has no caller in the game.

namespace Quillmark {

class Math final {
public:
    Math() = delete;

    // How many whole times `divideBy` fits into `number`, counted by repeated single-precision
    // subtraction: 10 and 3 give 3, 1 and 0.1 give 9 (not 10), a negative `number` or one
    // smaller than `divideBy` gives 0. Costs one subtraction per unit of the result.
    // `divideBy` must be positive. Where the subtraction could never end — `divideBy` ≤ 0 or
    // NaN, or a `number` so large (or infinite) that subtracting `divideBy` leaves it unchanged —
    // the loop would never finish, so this logs an error and returns 0 instead.
    static int GetQuotient(float number, float divideBy);

    // `number` − q × `divideBy`, q as GetQuotient finds it: 10 and 3 give 1, −4 and 2 give −4.
    // This is the true remainder (a formula of `divideBy` − q × `divideBy` would give −6 for
    // 10 and 3, which is no remainder at all). The same misuse as GetQuotient logs an error and
    // returns 0.
    static float GetRemainder(float number, float divideBy);

    // `value` rounded to `amountOfDecimalPlaces` places in double precision, exact halves to the
    // even neighbour: 2.5 to 0 places gives 2, 3.5 gives 4, 1.25 to 1 place gives 1.2.
    // `amountOfDecimalPlaces` must lie in 0..15; outside it this logs an error and returns
    // `value` unchanged rather than failing.
    static float RoundToDecimalPlaces(float value, int amountOfDecimalPlaces);

    // |p2 − p1|, computed as d = p2 − p1, −d when d < 0: (5, 2) and (2, 5) both give 3. A NaN
    // argument gives NaN, which compares false with everything.
    static float GetAbsoluteDistance(float p1, float p2);

    // `value` rounded to the nearest int and returned so callers can use it, exact halves to the
    // even one (2.5 gives 2, 3.5 gives 4, −2.5 gives −2). NaN gives 0; values beyond the int
    // range give the nearest end of it.
    static int RoundToInt(float value);
};

}  // namespace Quillmark
