/*
 * Turns the time typed for an option into a moment. A value that reads as a plain local time is
 * looked up in the machine's zone and must match exactly one moment there; other values must carry
 * their own offset. Whatever fails ends in an std::invalid_argument that names the option and
 * repeats the value.
 */
#include "time_option.h"

#include <cstdio>
#include <stdexcept>

#include "text/iso_time.h"
#include "text/zone_moments.h"

namespace kelvaro::cli {

namespace {

std::string hourMinute(std::int64_t moment, int offsetMinutes) {
    const LocalTime time = localTimeAtOffset(moment, offsetMinutes);
    char text[8];
    // The remainders keep each number to two digits and perhaps a minus sign, so even "-99:-99"
    // fits the 8 bytes with its end.
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour % 100, time.minute % 100);
    return text;
}

// A time without an offset names the moments at which the zone's clock showed it: one, or none
// or two about a change of the offset, where choosing one would be a guess.
std::int64_t localMoment(const std::string& option, const std::string& value,
                         const LocalTime& clock) {
    const ZoneMoments moments = zoneMomentsOf(clock);
    if (moments.count == 1) {
        return moments.moment(0);
    }
    if (moments.count == 0) {
        LocalTime before = clock;
        // If the clock went from 02:00 to 03:00 at +01:00, a typed 02:30 is offered back as 02:30
        // with +01:00.
        before.utcOffsetMinutes = moments.offsetBefore;
        throw std::invalid_argument(
            option + " " + value +
            " does not exist in this machine's time zone: its clock went from " +
            hourMinute(moments.change, moments.offsetBefore) + " to " +
            hourMinute(moments.change, moments.offsetAfter) +
            " that day; give a time before or after the change, or one with its offset (" +
            isoLocalTime(before) + ")");
    }
    throw std::invalid_argument(
        option + " " + value + " is two moments in this machine's time zone, " +
        isoLocalTime(moments.times[0]) + " and " + isoLocalTime(moments.times[1]) +
        " (its clock went back between them): give the one meant with "
        "its offset");
}

}  // namespace

std::optional<LocalTime> parseLocalTime(std::string_view text) {
    // The full qualification matters: a bare name would find this function again and recurse
    // without end.
    return kelvaro::parseLocalTime(text);
}

std::int64_t momentOption(const std::string& option, const std::string& value) {
    if (const auto clock = parseLocalTime(value)) {
        return localMoment(option, value, *clock);
    }
    // A date and time to the second takes 19 characters, so only a longer text can have an offset.
    if (const auto moment = parseIsoMoment(value); moment && value.size() > 19) {
        return *moment;
    }
    throw std::invalid_argument(option + " takes an ISO 8601 time (2026-12-17T14:05:00, " +
                                "with or without an offset), not \"" + value + "\"");
}

}  // namespace kelvaro::cli
