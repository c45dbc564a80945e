#include "text/local_time.h"

#include <chrono>
#include <ctime>

#include "text/civil_date.h"

namespace kelvaro {

std::tm localParts(std::time_t moment) {
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &moment);
#else
    localtime_r(&moment, &parts);
#endif
    return parts;
}

namespace {

std::tm utcParts(std::time_t moment) {
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &moment);
#else
    gmtime_r(&moment, &parts);
#endif
    return parts;
}

// The local date is the UTC date, the day after or the day before (offsets are under a day).
int dayDifference(const std::tm& local, const std::tm& utc) {
    if (local.tm_year == utc.tm_year && local.tm_yday == utc.tm_yday) {
        return 0;
    }
    const bool later =
        local.tm_year != utc.tm_year ? local.tm_year > utc.tm_year : local.tm_yday > utc.tm_yday;
    return later ? 1 : -1;
}

}  // namespace

LocalTime localTimeOf(std::time_t moment) {
    const std::tm parts = localParts(moment);
    const std::tm utc = utcParts(moment);
    const int offset = dayDifference(parts, utc) * 24 * 60 + (parts.tm_hour - utc.tm_hour) * 60 +
                       (parts.tm_min - utc.tm_min);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     offset};
}

LocalTime localTimeAtOffset(std::int64_t moment, int utcOffsetMinutes) {
    const std::tm parts =
        utcParts(static_cast<std::time_t>(moment + std::int64_t{utcOffsetMinutes} * 60));
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,   parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     utcOffsetMinutes};
}

LocalTime laterBy(const LocalTime& time, std::int64_t seconds) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    parts.tm_isdst = -1;  // as the zone has it on that day
    return localTimeOf(std::mktime(&parts) + static_cast<std::time_t>(seconds));
}

std::int64_t unixSeconds(const LocalTime& time) {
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
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

}  // namespace kelvaro
