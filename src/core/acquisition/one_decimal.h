// Rounding of a measured value to one decimal, as the device's voltages are shown.
#pragma once

namespace kelvaro {

// The value with one digit after the point nearest to the exact binary value of x (of two
// equally near, the one farther from zero), read back as a double. Magnitudes of 1e21 and
// more, and values that are not finite, pass unchanged.
double roundToOneDecimal(double x);

}  // namespace kelvaro
