/*
 * Builds timestamps field by field; both public functions share dateAndHourMinute, and the trace
 * form adds the seconds.
 */
#include "text/timestamp.h"

namespace kelvaro {

namespace {

// Division yields the last digit first, so digits are buffered and copied out backwards: 7 at
// width 2 gives "07". The width is a minimum, and a negative value is written as zero.
void appendDigits(std::string& out, int value, int width) {
    char digits[12];
    int count = 0;
    unsigned rest = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    for (int pad = count; pad < width; ++pad) {
        out += '0';
    }
    while (count > 0) {
        out += digits[--count];
    }
}

std::string dateAndHourMinute(const LocalTime& t) {
    std::string text;
    text.reserve(19);
    appendDigits(text, t.year, 4);
    text += '-';
    appendDigits(text, t.month, 2);
    text += '-';
    appendDigits(text, t.day, 2);
    text += ' ';
    // Only the hour changes: 00:05 becomes "24.05" under the date of the day just begun.
    appendDigits(text, t.hour == 0 ? 24 : t.hour, 2);
    text += '.';
    appendDigits(text, t.minute, 2);
    return text;
}

}  // namespace

std::string traceTimestamp(const LocalTime& time) {
    std::string text = dateAndHourMinute(time);
    text += '.';
    appendDigits(text, time.second, 2);
    return text;
}

std::string exportTimestamp(const LocalTime& time) {
    return dateAndHourMinute(time);
}

}  // namespace kelvaro
