// The order in which a person lists names that hold numbers: COM2 before COM10, ttyUSB9 before
// ttyUSB10. Runs of digits compare by their value, the rest byte by byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// A strict weak order; names equal in it ("COM01", "COM1") keep their byte order.
bool naturalLess(std::string_view a, std::string_view b);

void sortNaturally(std::vector<std::string>& names);

}  // namespace kelvaro
