// The text of a measured value on every screen.
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro {

// Plain decimal, "-" when negative, no grouping.
std::string numberText(std::int64_t value);

// The shortest decimal that reads back as the same 64-bit value, with at least one digit after
// the point (230.0, 0.25, -1.5); exponent form from 1e21 up and for non-zero magnitudes below
// 1e-6 (1e+21, 1e-7).
std::string numberText(double value);

}  // namespace kelvaro
