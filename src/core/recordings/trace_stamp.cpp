#include "recordings/trace_stamp.h"

#include "text/iso_time.h"

namespace kelvaro {

namespace {

std::optional<int> twoDigits(std::string_view text) {
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
        return std::nullopt;
    }
    return (text[0] - '0') * 10 + (text[1] - '0');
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
    // This tool writes the hour that begins at midnight 24, on the day it begins; other programs
    // write it 00.
    if (iso.compare(11, 2, "24") == 0) {
        iso.replace(11, 2, "00");
    }
    const auto moment = parseIsoMoment(iso);
    if (!moment) {
        return std::nullopt;
    }
    return localTimeOf(static_cast<std::time_t>(*moment));
}

std::optional<LocalTime> StampTimes::at(std::string_view stamp) {
    if (stamp.size() != traceStampLength || stamp[13] != '.' || stamp[16] != '.') {
        return std::nullopt;
    }
    const std::string_view hour = stamp.substr(0, 13);
    if (hour != hour_) {
        hour_ = hour;
        std::string start(hour);
        start += ".00.00";
        start_ = parseTraceTimestamp(start);
    }
    const auto minute = twoDigits(stamp.substr(14, 2));
    const auto second = twoDigits(stamp.substr(17, 2));
    if (!start_ || !minute || !second || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    LocalTime time = *start_;
    time.minute = *minute;
    time.second = *second;
    return time;
}

}  // namespace kelvaro
