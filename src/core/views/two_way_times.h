// The local times that a change of the zone's offset repeats (in autumn, 02:00 to 03:00 in
// Paris) read two ways: said with their offset to UTC, as "02:30:00 +02:00" and
// "02:30:00 +01:00", they read one way only.
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro {

// Whether the machine's clock shows the moment's date and time at another moment too.
bool readsTwoWays(std::int64_t moment);

// "+02:00", "-03:30": the machine's offset to UTC at the moment.
std::string offsetText(std::int64_t moment);

// The text of the moment's local time, with " +02:00" after it when that time reads two ways.
std::string withOffsetWhenTwoWays(std::string text, std::int64_t moment);

}  // namespace kelvaro
