/*
 * Words the one-line marker for a gap in the trace, with dates only when its two times fall on
 * different days.
 */
#include "acquisition/trace_breaks.h"

#include "text/timestamp.h"

namespace kelvaro {

namespace {

constexpr std::size_t dateLength = 11;  // "2024-05-02 "

}  // namespace

std::string traceBreakText(const TraceBreak& gap) {
    const bool oneDay = gap.lastBefore.year == gap.firstAfter.year &&
                        gap.lastBefore.month == gap.firstAfter.month &&
                        gap.lastBefore.day == gap.firstAfter.day;
    const auto shown = [oneDay](const LocalTime& time) {
        const std::string stamp = traceTimestamp(time);
        // substr throws std::out_of_range for a stamp shorter than dateLength, so the date must
        // keep its place and width.
        return oneDay ? stamp.substr(dateLength) : stamp;
    };
    return "\u2014 connection lost after " + shown(gap.lastBefore) + ", back at " +
           shown(gap.firstAfter) + " \u2014";
}

}  // namespace kelvaro
