// The time a trace line starts with ("2026-12-17 09.14.07, "): a local time without its offset,
// as the Debug screen's save, the crash recovery and `record --csv` write it, read back in the
// machine's zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro {

inline constexpr std::size_t traceStampLength = 19;  // "2026-12-17 09.14.07"

// The time a trace line starts with, "yyyy-MM-dd kk.mm.ss", its hour after midnight written 24
// as this tool writes it or 00 as other programs do, in the machine's zone; nothing when the
// text is no such time.
std::optional<LocalTime> parseTraceTimestamp(std::string_view text);

// The time of a stamp, the zone asked once an hour: a stamp is the hour's start, as the zone has
// it, and its minutes and seconds, within which no zone changes its offset.
class StampTimes {
  public:
    std::optional<LocalTime> at(std::string_view stamp);

  private:
    std::string hour_;
    std::optional<LocalTime> start_;
};

}  // namespace kelvaro
