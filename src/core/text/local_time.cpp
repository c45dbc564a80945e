#include "text/local_time.h"

#include <chrono>
#include <cstdint>
#include <ctime>

#include "text/civil_date.h"

namespace kelvaro {

namespace {

#ifdef _WIN32
// Windows converts the moments from 1970 to the end of 3000 alone. Any other is moved by whole
// 400-year cycles, in which the calendar and its weekdays repeat, into the years it converts
// (a day away from their ends, where a zone's offset would cross them), and its year moved back.
template <typename Convert>
std::tm convertedByCycles(std::time_t moment, Convert convert) {
    constexpr std::int64_t day = 86400;
    constexpr std::int64_t cycle = 146097 * day;
    constexpr std::int64_t earliest = day;
    constexpr std::int64_t latest = 32535215999 - day;  // 3000-12-31 23:59:59 UTC, less a day
    std::int64_t cycles = 0;
    if (moment > latest) {
        cycles = (moment - latest) / cycle + 1;
    } else if (moment < earliest) {
        cycles = -((earliest - moment) / cycle + 1);
    }
    const std::time_t within = moment - cycles * cycle;
    std::tm parts{};
    convert(&parts, &within);
    parts.tm_year += static_cast<int>(cycles * 400);
    return parts;
}
#endif

std::tm utcParts(std::time_t moment) {
#ifdef _WIN32
    return convertedByCycles(moment, gmtime_s);
#else
    std::tm parts{};
    gmtime_r(&moment, &parts);
    return parts;
#endif
}

}  // namespace

std::tm localParts(std::time_t moment) {
#ifdef _WIN32
    return convertedByCycles(moment, localtime_s);
#else
    std::tm parts{};
    localtime_r(&moment, &parts);
    return parts;
#endif
}

namespace {

// The local date is the UTC date, the day after or the day before (offsets are under a day).
int dayDifference(const std::tm& local, const std::tm& utc) {
    if (local.tm_year == utc.tm_year && local.tm_yday == utc.tm_yday) {
        return 0;
    }
    // The year decides first: 1 January against 31 December has day 0 of the year against 364 or
    // 365, which alone would point the wrong way.
    const bool later =
        local.tm_year != utc.tm_year ? local.tm_year > utc.tm_year : local.tm_yday > utc.tm_yday;
    return later ? 1 : -1;
}

}  // namespace

LocalTime localTimeOf(std::time_t moment) {
    const std::tm parts = localParts(moment);
    const std::tm utc = utcParts(moment);
    // Local 01:30 against 23:30 UTC the day before: 1440 + (1 - 23) * 60 + 0 = 120.
    const int offset = dayDifference(parts, utc) * 24 * 60 + (parts.tm_hour - utc.tm_hour) * 60 +
                       (parts.tm_min - utc.tm_min);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     offset};
}

LocalTime localTimeAtOffset(std::int64_t moment, int utcOffsetMinutes) {
    // With the offset added first, the UTC breakdown shows the local reading.
    const std::tm parts =
        utcParts(static_cast<std::time_t>(moment + std::int64_t{utcOffsetMinutes} * 60));
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,   parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     utcOffsetMinutes};
}

LocalTime laterBy(const LocalTime& time, std::int64_t seconds) {
    // The offset in time is not read: its parts are taken as local to the machine's zone.
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    parts.tm_isdst = -1;  // as the zone has it on that day
    // The seconds are added to the moment, not to the parts, so they count as elapsed time across
    // a clock change.
    return localTimeOf(std::mktime(&parts) + static_cast<std::time_t>(seconds));
}

std::int64_t unixSeconds(const LocalTime& time) {
    // The offset is subtracted: 14:03 at +120 is 12:03 UTC.
    return daysFromCivil(time.year, static_cast<unsigned>(time.month),
                         static_cast<unsigned>(time.day)) *
               86400 +
           time.hour * 3600 + time.minute * 60 + time.second -
           static_cast<std::int64_t>(time.utcOffsetMinutes) * 60;
}

LocalTime SystemClock::now() const {
    return localTimeOf(std::time(nullptr));
}

LocalTime SystemClock::later(std::int64_t seconds) const {
    return localTimeOf(std::time(nullptr) + static_cast<std::time_t>(seconds));
}

std::int64_t SystemClock::steadyMs() const {
    // The steady clock's starting point is arbitrary, so only the difference between two readings
    // means anything.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

}  // namespace kelvaro
