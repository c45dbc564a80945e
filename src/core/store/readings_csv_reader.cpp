/*
 * Reads a readings CSV back into stored readings. After the header, each line becomes a Row
 * through parseRow, FrameGathering collects the four rows of a frame, readingOf joins them, and
 * checkedReading has the last word before the reading goes to take. What cannot be read is counted
 * in the caller's UnreadableLines; without one, the first such line ends the work with a
 * ReadingsCsvError, after the readings before it have been handed over.
 */
#include "store/readings_csv_reader.h"

#include <charconv>
#include <optional>
#include <vector>

#include "errors.h"
#include "recordings/frame_gathering.h"
#include "recordings/frame_rules.h"
#include "text/comma_fields.h"
#include "text/iso_time.h"
#include "views/readings_csv.h"

namespace kelvaro {

namespace {

// Time, phase and wiring come before the twelve columns, so a row has 15 fields.
constexpr std::size_t rowFields = 3 + readingColumns;

// A whole number, or one with a single decimal when the column keeps tenths; nothing otherwise.
// beyond says that the text is such a number but its steps exceed 64 bits.
std::optional<std::int64_t> stepsOf(std::string_view text, int decimals, bool& beyond) {
    beyond = false;
    // text must not be empty, as its first character is read below; parseRow passes over empty
    // fields before it calls.
    std::string digits(text);
    // The point is taken out, or a zero added, so that whole steps are parsed: "230.8" becomes
    // 2308 and "230" becomes 2300. "230." and "230.85" are refused, having no digit or two after
    // the point.
    if (decimals == 1) {
        const std::size_t point = digits.find('.');
        if (point == std::string::npos) {
            digits += '0';
        } else if (point + 2 == digits.size()) {
            digits.erase(point, 1);
        } else {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    const bool signOnly = digits == "-" || digits.empty() || (decimals == 1 && text.front() == '.');
    if (stop != end || signOnly || text.front() == '+') {
        return std::nullopt;
    }
    // from_chars runs to the end of the digits even when they exceed 64 bits, so a number too
    // large passes the test above and is told apart here from text that is no number.
    beyond = error == std::errc::result_out_of_range;
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

// Star, delta and single phase are known by their words only; a bare "S", "D" or "M" is refused.
std::optional<char> wiringLetter(std::string_view text) {
    if (text == "Star") {
        return 'S';
    }
    if (text == "Delta") {
        return 'D';
    }
    if (text == "Monophase") {
        return 'M';
    }
    // Any other letter the device sends is written as it is.
    if (text.size() == 1 && isWiringLetter(text[0]) && text != "S" && text != "D" && text != "M") {
        return text[0];
    }
    return std::nullopt;
}

std::optional<std::size_t> lineNamed(std::string_view name) {
    for (std::size_t line = 0; line < readingLines; ++line) {
        if (readingLineNames[line] == name) {
            return line;
        }
    }
    return std::nullopt;
}

// The offset written after the time ("+01:00"), or the zone's at that moment.
int offsetMinutesOf(std::string_view time, std::int64_t moment) {
    // The first 19 characters are the date and time without the offset. Read as if they were UTC,
    // they differ from the true moment by the offset: 12:00:00+01:00 is the moment 11:00:00, and
    // 3,600 seconds over 60 give 60 minutes. The parsed time is used untested, so call this only
    // with a text that parseIsoMoment has accepted.
    const auto local = parseLocalTime(time.substr(0, 19));
    return static_cast<int>((unixSeconds({local->year, local->month, local->day, local->hour,
                                          local->minute, local->second, 0}) -
                             moment) /
                            60);
}

struct Row {
    std::int64_t time = 0;
    int offsetMinutes = 0;
    std::size_t line = 0;
    char wiring = 'S';
    std::array<std::optional<std::int64_t>, readingColumns> values{};
};

[[noreturn]] void refuse(std::uint64_t number, const std::string& why) {
    throw ReadingsCsvError("line " + std::to_string(number) + ": " + why);
}

Row parseRow(std::string_view text, std::uint64_t number) {
    const auto fields = commaFields(text);
    if (fields.size() != rowFields) {
        refuse(number, "it has " + std::to_string(fields.size()) + " fields, not " +
                           std::to_string(rowFields));
    }
    Row row;
    const auto time = parseIsoMoment(fields[0]);
    if (!time) {
        refuse(number, "the time \"" + std::string(fields[0]) + "\" is not an ISO 8601 time");
    }
    row.time = *time;
    row.offsetMinutes = offsetMinutesOf(fields[0], *time);
    const auto line = lineNamed(fields[1]);
    if (!line) {
        refuse(number,
               "the phase \"" + std::string(fields[1]) + "\" is not phase1, phase2, phase3 or sum");
    }
    row.line = *line;
    const auto wiring = wiringLetter(fields[2]);
    if (!wiring) {
        refuse(number,
               "the wiring \"" + std::string(fields[2]) + "\" is not Star, Delta or Monophase");
    }
    row.wiring = *wiring;
    for (std::size_t column = 0; column < readingColumns; ++column) {
        const std::string_view field = fields[3 + column];
        if (field.empty()) {
            continue;  // not measured
        }
        const ReadingColumn& info = readingColumnsInfo[column];
        bool beyond = false;
        row.values[column] = stepsOf(field, info.decimals, beyond);
        // Asked before the test for a missing value, because stepsOf returns nothing in both cases
        // and the message would otherwise call a large number malformed.
        if (beyond) {
            refuse(number,
                   std::string(info.name) + " \"" + std::string(field) + "\" is out of range");
        }
        if (!row.values[column]) {
            refuse(number, std::string(info.name) + " \"" + std::string(field) +
                               (info.decimals == 1 ? "\" is not a number with one decimal at most"
                                                   : "\" is not a whole number"));
        }
    }
    return row;
}

}  // namespace

ReadingsCsvContent readReadingsCsv(std::istream& in,
                                   const std::function<void(const StoredReading&)>& take,
                                   UnreadableLines* unreadable) {
    return readReadingsCsv(
        in, [&](const StoredReading& reading, FileLines) { take(reading); }, unreadable);
}

namespace {

// The reading of a frame's four rows, and each row's own wiring letter, for the live rules to
// check.
StoredReading readingOf(const std::array<Row, readingLines>& rows,
                        std::array<char, readingLines>& wiring) {
    // Time, offset and wiring come from the first row alone. The rows must stand in the order of
    // readingLineNames, since their index is taken as the line.
    StoredReading reading{rows[0].time, rows[0].offsetMinutes, rows[0].wiring, {}};
    for (std::size_t line = 0; line < readingLines; ++line) {
        wiring[line] = rows[line].wiring;
        for (std::size_t column = 0; column < readingColumns; ++column) {
            reading.values[seriesIndex({line, column})] = rows[line].values[column];
        }
    }
    return reading;
}

}  // namespace

ReadingsCsvContent readReadingsCsv(std::istream& in,
                                   const std::function<void(const StoredReading&, FileLines)>& take,
                                   UnreadableLines* unreadable) {
    ReadingsCsvContent content;
    RecordingLines lines(*in.rdbuf());
    // Lets files with CRLF line ends read like those with LF.
    const auto withoutCr = [](std::string_view line) {
        return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    };
    const std::string_view header = readingsHeader.substr(0, readingsHeader.size() - 1);
    // An empty input fails here too, as it has no first line.
    if (!lines.next() || lines.fault() || withoutCr(lines.text()) != header) {
        throw ReadingsCsvError("line 1 is not the readings header \"" + std::string(header) + "\"");
    }
    UnreadableLines counted;
    // Losses go through one reference whether or not the caller keeps a count, so the loop below
    // needs no second path.
    UnreadableLines& lost = unreadable != nullptr ? *unreadable : counted;
    // Without a count to keep, the first row that cannot be read ends the reading.
    const auto refuseAtFirst = [&] {
        // To be called after each step that may count a loss: a refused row, a row taken, a frame
        // lost and the finish. A step without it would let the reading run on past its first
        // error.
        if (unreadable == nullptr && counted.count > 0) {
            throw ReadingsCsvError(counted.firstReason);
        }
    };
    FrameGathering<Row> frame(lost, "row");
    while (lines.next()) {
        const std::uint64_t number = lines.number();
        Row row;
        std::string_view text;
        try {
            if (const auto fault = lines.fault()) {
                throw ReadingsCsvError(*fault);
            }
            text = withoutCr(lines.text());
            row = parseRow(text, number);
        } catch (const ReadingsCsvError& e) {
            // The gathering hears of the bad line as well, so the loss is counted with its number
            // and reason before refuseAtFirst looks.
            frame.refuse(number, e.what());
            refuseAtFirst();
            continue;
        }
        const std::string_view time = text.substr(0, text.find(','));
        // False means that this row gave no whole frame. It may still have cost an earlier one, so
        // the count is looked at before the next line.
        if (!frame.take(number, row.line, time, row)) {
            refuseAtFirst();
            continue;
        }
        std::array<char, readingLines> wiring{};
        const StoredReading gathered = readingOf(frame.frame(), wiring);
        StoredReading reading;
        try {
            // The four wiring letters go along because the gathered reading holds only the first
            // row's.
            reading = checkedReading(gathered, wiring);
        } catch (const FormatError& e) {
            frame.lose(fileLineReason(e, frame.firstLine()));
            refuseAtFirst();
            continue;
        }
        take(reading, {frame.firstLine() - 1, readingLines});
        ++content.readings;
        content.lines.fill(true);
    }
    // The input may end in the middle of a frame, a loss that no later row would bring up; hence
    // one more look at the count after this.
    frame.finish();
    refuseAtFirst();
    return content;
}

}  // namespace kelvaro
