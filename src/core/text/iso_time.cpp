#include "text/iso_time.h"

#include <cstdio>
#include <cstdlib>

namespace kelvaro {

std::string isoLocalTime(const LocalTime& t) {
    const int offset = std::abs(t.utcOffsetMinutes);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

std::string clockText(const LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100,
                  t.second % 100);
    return text;
}

std::string isoLocalTime(std::time_t moment) {
    return isoLocalTime(localTimeOf(moment));
}

}  // namespace kelvaro
