// The lines of a trace, as a view reads them a screen at a time: how many there are, some of
// them in either form, the length of the longest, and where the trace was broken off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/trace_breaks.h"
#include "acquisition/trace_journal.h"

namespace kelvaro {

class TraceLines {
  public:
    virtual ~TraceLines() = default;
    virtual std::uint64_t lineCount() const = 0;
    // Up to count lines from first on; fewer past the end.
    virtual std::vector<std::string> lines(std::uint64_t first, std::size_t count,
                                           TraceForm form) const = 0;
    virtual std::size_t longestLine(TraceForm form) const = 0;
    // The breaks before the lines first to first + count (a break before first + count is one
    // between the lines asked), oldest first; none where nothing tells of them.
    virtual std::vector<TraceBreak> breaksWithin(std::uint64_t, std::uint64_t) const { return {}; }
};

}  // namespace kelvaro
