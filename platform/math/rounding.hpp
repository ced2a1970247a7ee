#pragma once
// Rounding to whole numbers the way the game does it everywhere: to the nearest integer, with a
// value exactly halfway sent to the even neighbour (19.5 gives 20, 20.5 gives 20). Halves to even
// keep rewards drawn over a range from drifting upwards, and the result does not depend on the
// floating-point rounding mode of the moment.

namespace gb {

// The nearest integer value; exact halves go to the even one. Infinities and NaN come back
// unchanged, and a zero result keeps the sign of the input (-0.5 gives -0).
double RoundHalfEven(double value);

// The same rounding, as an int. Values beyond the int range saturate at its ends and NaN gives 0,
// so that bad arithmetic upstream shows as a wrong number, not as undefined behaviour.
int RoundHalfEvenToInt(double value);

}  // namespace gb
