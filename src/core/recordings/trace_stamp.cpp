/*
 * Turns the local times of a trace into moments, keeping the zone's answer for an hour at a time.
 * StampTimes::at parses the hour once through startHour, then reads only minutes and seconds from
 * each stamp. Where one offset covers the hour it is applied directly; otherwise resolved asks the
 * zone for each stamp and uses the moment before to choose between two passes. Stamps must
 * therefore be asked in file order.
 */
#include "recordings/trace_stamp.h"

#include <cstdio>

#include "errors.h"
#include "text/iso_time.h"
#include "text/zone_moments.h"

namespace kelvaro {

namespace {

// The text must hold at least two characters; at() makes sure of it by checking the stamp's length
// first.
std::optional<int> twoDigits(std::string_view text) {
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
        return std::nullopt;
    }
    return (text[0] - '0') * 10 + (text[1] - '0');
}

std::string hourMinute(std::int64_t moment, int offsetMinutes) {
    const LocalTime time = localTimeAtOffset(moment, offsetMinutes);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour % 100, time.minute % 100);
    return text;
}

FormatError noDateAndTime(std::string_view stamp) {
    return FormatError("the time \"" + std::string(stamp) + "\" is no date and time");
}

}  // namespace

std::optional<LocalTime> parseTraceTimestamp(std::string_view text) {
    if (text.size() != traceStampLength || text[10] != ' ' || text[13] != '.' || text[16] != '.') {
        return std::nullopt;
    }
    std::string iso(text);
    iso[10] = 'T';
    iso[13] = ':';
    iso[16] = ':';
    // This tool writes the hour that begins at midnight 24, on the day it begins.
    if (iso.compare(11, 2, "24") == 0) {
        iso.replace(11, 2, "00");
    }
    return parseLocalTime(iso);
}

// The key is kept even when the hour does not parse, so further stamps of that hour fail in at()
// without being parsed again.
void StampTimes::startHour(std::string_view hour) {
    hour_ = hour;
    hourStart_ = parseTraceTimestamp(hour_ + ".00.00");
    hourOffset_.reset();
    if (!hourStart_) {
        return;
    }
    // One offset from its start to its end, an hour of seconds apart: no change within it.
    LocalTime end = *hourStart_;
    end.minute = 59;
    end.second = 59;
    const ZoneMoments first = zoneMomentsOf(*hourStart_);
    const ZoneMoments last = zoneMomentsOf(end);
    // Both ends must name exactly one moment, with equal offsets and 3599 seconds between them. If
    // not, hourOffset_ stays empty and each stamp of the hour goes through resolved.
    if (first.count == 1 && last.count == 1 &&
        first.times[0].utcOffsetMinutes == last.times[0].utcOffsetMinutes &&
        last.moment(0) - first.moment(0) == 3599) {
        hourOffset_ = first.times[0].utcOffsetMinutes;
    }
}

LocalTime StampTimes::resolved(std::string_view stamp, const LocalTime& clock) const {
    const ZoneMoments moments = zoneMomentsOf(clock);
    if (moments.count == 0) {
        throw FormatError("the time \"" + std::string(stamp) +
                          "\" does not exist in this machine's time zone: its clock went from " +
                          hourMinute(moments.change, moments.offsetBefore) + " to " +
                          hourMinute(moments.change, moments.offsetAfter) + " that day");
    }
    // After 02.59.50 in the first pass, 02.00.10 would lie before it and so takes the second.
    // 02.00.20 then stays there too, as its first-pass moment is also earlier than the last one.
    if (moments.count == 2 && last_ && moments.moment(0) < *last_) {
        return moments.times[1];
    }
    return moments.times[0];
}

LocalTime StampTimes::at(std::string_view stamp) {
    if (stamp.size() != traceStampLength || stamp[13] != '.' || stamp[16] != '.') {
        throw noDateAndTime(stamp);
    }
    const std::string_view hour = stamp.substr(0, 13);
    if (hour != hour_) {
        startHour(hour);
    }
    const auto minute = twoDigits(stamp.substr(14, 2));
    const auto second = twoDigits(stamp.substr(17, 2));
    if (!hourStart_ || !minute || !second || *minute > 59 || *second > 59) {
        throw noDateAndTime(stamp);
    }
    LocalTime clock = *hourStart_;
    clock.minute = *minute;
    clock.second = *second;
    LocalTime time = clock;
    if (hourOffset_) {
        time.utcOffsetMinutes = *hourOffset_;
    } else {
        time = resolved(stamp, clock);
    }
    // Reached only by stamps that resolved, so one that throws leaves the moment before it in
    // place for the next comparison.
    last_ = unixSeconds(time);
    return time;
}

}  // namespace kelvaro
