// The moments at which the machine's clock shows a date and time: one, none when a change of the
// zone's offset skips it (in spring), or two when a change repeats it (in autumn).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/local_time.h"

namespace kelvaro {

// Seconds east of UTC of the machine's zone at a moment.
std::int64_t utcOffsetAt(std::int64_t moment);

// The first moment after low whose offset differs from low's, given that high's does.
std::int64_t offsetChangeAfter(std::int64_t low, std::int64_t high);

struct ZoneMoments {
    // The first count of them, in time order, each with its offset.
    std::array<LocalTime, 2> times{};
    std::size_t count = 0;
    // For a time skipped: the moment of the change that skips it, and the offsets (minutes east
    // of UTC) before and from it; the clock went from change at offsetBefore to change at
    // offsetAfter.
    std::int64_t change = 0;
    int offsetBefore = 0;
    int offsetAfter = 0;

    std::int64_t moment(std::size_t at) const { return unixSeconds(times[at]); }
};

// The offset of the time given is not read. Changes are found within a day on either side: no
// zone changes its offset twice in two days.
ZoneMoments zoneMomentsOf(const LocalTime& clock);

}  // namespace kelvaro
