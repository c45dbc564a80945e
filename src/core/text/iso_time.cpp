/*
 * Writes local times as ISO 8601 text and reads such text back, either into its parts or into
 * seconds since 1970. parseIsoMoment hands the first 19 characters to parseLocalTime and lets the
 * rest choose the path: with no zone the machine's rules apply through mktime, while "Z" or a
 * numeric offset goes to unixSeconds. Malformed text gives an empty result, not an exception.
 */
#include "text/iso_time.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kelvaro {

std::string isoLocalTime(const LocalTime& t) {
    const int offset = std::abs(t.utcOffsetMinutes);
    char text[40];
    // The sign is written apart from the absolute offset because -30 / 60 is 0 and would lose it:
    // -30 gives "-00:30".
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

std::string clockText(const LocalTime& t) {
    char text[16];
    // The remainders hold each field to two digits, so that the text fits the buffer whatever the
    // fields contain.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100,
                  t.second % 100);
    return text;
}

std::string isoLocalTime(std::time_t moment) {
    return isoLocalTime(localTimeOf(moment));
}

namespace {

// The caller must have made sure that count characters follow at. All of them must be digits: "1a"
// gives nothing.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, ec] = std::from_chars(first, first + count, value);
    // from_chars accepts a leading minus, so "-5" would otherwise pass as a two-character field.
    if (ec != std::errc{} || end != first + count || *first == '-' || *first == '+') {
        return std::nullopt;
    }
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table. February 2000 has 29 days, February 1900
    // has 28.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<LocalTime> parseLocalTime(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2),
               day = digitsAt(text, 8, 2), hour = digitsAt(text, 11, 2),
               minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    // The month is checked before daysInMonth uses it. A second of 60 is refused too.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

std::optional<std::int64_t> parseIsoMoment(std::string_view text) {
    // A shorter text is refused here by its length, so the substr(19) below cannot throw.
    const auto local = parseLocalTime(text.substr(0, 19));
    if (!local) {
        return std::nullopt;
    }
    const std::string_view zone = text.substr(19);
    if (zone.empty()) {
        // As the zone has it on that day; a time that a change skips or repeats is taken as
        // the system takes it.
        std::tm parts{};
        parts.tm_year = local->year - 1900;
        parts.tm_mon = local->month - 1;
        parts.tm_mday = local->day;
        parts.tm_hour = local->hour;
        parts.tm_min = local->minute;
        parts.tm_sec = local->second;
        // A negative flag leaves it to mktime to find out whether daylight saving holds; 0 would
        // claim standard time.
        parts.tm_isdst = -1;
        return static_cast<std::int64_t>(std::mktime(&parts));
    }
    if (zone == "Z") {
        return unixSeconds(*local);
    }
    // "+02:00" has its minutes at index 4, "+0200" at index 3.
    const bool colon = zone.size() == 6 && zone[3] == ':';
    if ((zone.size() != 5 && !colon) || (zone[0] != '+' && zone[0] != '-')) {
        return std::nullopt;
    }
    const auto hours = digitsAt(zone, 1, 2);
    const auto minutes = digitsAt(zone, colon ? 4 : 3, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    LocalTime withOffset = *local;
    // The sign covers hours and minutes together: "-05:30" gives -(5 * 60 + 30) = -330.
    withOffset.utcOffsetMinutes = (zone[0] == '-' ? -1 : 1) * (*hours * 60 + *minutes);
    return unixSeconds(withOffset);
}

}  // namespace kelvaro
