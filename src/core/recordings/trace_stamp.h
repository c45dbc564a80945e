// The time a trace line starts with ("2026-12-17 09.14.07, "): a local time without its offset,
// as the Debug screen's save, the crash recovery and `record --csv` write it, read back in the
// machine's zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro {

inline constexpr std::size_t traceStampLength = 19;  // "2026-12-17 09.14.07"

// The date and time a stamp writes, "yyyy-MM-dd kk.mm.ss", its hour after midnight written 24 as
// this tool writes it or 00 as other programs do; its offset left at 0, for a stamp does not
// say it. Nothing when the text is no such date and time.
std::optional<LocalTime> parseTraceTimestamp(std::string_view text);

// The moments of a trace's stamps, each asked in file order, in the machine's zone. A time that
// a change of the offset repeats (in autumn) is taken in its first pass, unless the stamp before
// lies past that moment, as when the clock has just gone back: it is then in the second pass, at
// the later offset. A trace that begins within the repeated hour is taken in its first pass, as
// nothing before says otherwise.
class StampTimes {
  public:
    // Throws FormatError when the stamp is no date and time, or one that a change of the offset
    // skipped (in spring): it names no moment.
    LocalTime at(std::string_view stamp);

  private:
    void startHour(std::string_view hour);
    LocalTime resolved(std::string_view stamp, const LocalTime& clock) const;

    // The hour of the stamps asked last, and its offset when no change falls within it (the
    // zone then asked once an hour); nothing when the hour is no date and time.
    std::string hour_;
    std::optional<LocalTime> hourStart_;
    std::optional<int> hourOffset_;
    std::optional<std::int64_t> last_;  // the moment of the stamp before
};

}  // namespace kelvaro
