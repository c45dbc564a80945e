// Where the trace was broken off: the port was lost (an unplug) or connected again, and the
// frames after are of a new stream. The trace's text and its file stay as they were; a view
// marks the place between the lines.
#pragma once

#include <cstdint>
#include <string>

#include "text/local_time.h"

namespace kelvaro {

struct TraceBreak {
    std::uint64_t line = 0;  // the first line after the break
    LocalTime lastBefore;    // the poll time of the last frame before it
    LocalTime firstAfter;    // and of the first frame after it

    bool operator==(const TraceBreak&) const = default;
};

// "— connection lost after 14.34.22, back at 14.35.01 —", with the dates when the two times
// are not of one day.
std::string traceBreakText(const TraceBreak& gap);

}  // namespace kelvaro
