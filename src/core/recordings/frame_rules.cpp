/*
 * Tests whether values read from a recording could have come from the device: they are written out
 * as a frame's text, the live decoder reads that text, and its result must equal what was given.
 * checkedRecords does this for decoded records, checkedReading for a stored reading with its
 * wiring letters, and both return the decoder's result. The frame's text is one string per thread
 * that frameText empties at each call, so a frame must be decoded before the next is begun.
 */
#include "recordings/frame_rules.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "errors.h"
#include "text/escaped_bytes.h"
#include "text/number_text.h"

namespace kelvaro {

namespace {

// Indexed by the line's place in the frame: A, B and C for the three phases, T for the sum.
constexpr std::string_view lineLetters = "ABCT";
// Whole tenths beyond 15 digits are beyond what a frame's number holds exactly.
constexpr double largestTenths = 1e15;

// A line of a frame, field by field, appended to the frame's text.
class DeviceLine {
  public:
    DeviceLine(std::string& frame, std::size_t line, char wiring) : text_(frame), line_(line) {
        text_ += lineLetters[line];
        text_ += ',';
        text_ += wiring;
    }
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    void end() { text_ += '\n'; }

    void add(std::int64_t value) {
        text_ += ',';
        append(value);
    }
    // A real as the whole tenths the device sends it in; a value beyond them is none it sends.
    void addTenths(double value, std::string_view name) {
        // The rounding below hides no second decimal: 230.14 gives 2301.4 and is written 2301,
        // which no longer matches when the decoded value is compared.
        const double tenths = value * 10.0;
        // Written as a negated "less than" so that NaN, which compares false with everything, is
        // refused too. It also keeps llround within its range.
        if (!(std::fabs(tenths) < largestTenths)) {
            throw FormatError(
                static_cast<int>(line_) + 1,
                ": the " + std::string(name) + " " + numberText(value) + " is out of range");
        }
        // The sign is written apart from the digits because llround gives an integer, which has no
        // minus zero: -1.5 becomes ",-15" and -0.0 becomes ",-0".
        text_ += std::signbit(tenths) ? ",-" : ",";  // -0.0 stays -0.0
        append(std::llround(std::fabs(tenths)));
    }

  private:
    void append(std::int64_t value) {
        // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out
        // of room and its error code needs no check.
        char digits[24];
        const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text_ += std::string_view(digits, static_cast<std::size_t>(end - digits));
    }

    std::string& text_;
    std::size_t line_;
};

void decodeInto(const std::string& frame, FrameRecords& records) {
    decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}, records);
}

// The text of the frame being checked, its room kept from one frame to the next.
std::string& frameText() {
    thread_local std::string text;
    text.clear();
    return text;
}

char wiringLetterOf(const Phase& record, std::size_t line) {
    // The size is tested first, as front() may not be called on an empty string.
    if (record.mode.size() != 1 || !isWiringLetter(record.mode.front())) {
        throw FormatError(static_cast<int>(line) + 1,
                          ": the mode \"" + escapedBytes(record.mode) + "\" is not one letter");
    }
    return record.mode.front();
}

// A line in mode D carries deltaVoltage and deltaAngle where the others carry voltage and angle.
// The pair left out is not ignored: differingField compares it with what the decoder leaves there.
void addRecordLine(std::string& frame, const Phase& p, std::size_t line) {
    const bool delta = p.mode == "D";
    DeviceLine out(frame, line, wiringLetterOf(p, line));
    out.addTenths(delta ? p.deltaVoltage : p.voltage, delta ? "deltaVoltage" : "voltage");
    out.addTenths(p.current, "current");
    out.add(delta ? p.deltaAngle : p.angle);
    for (const std::int64_t value : {p.activePowerInst, p.reactivePowerInst, p.activePowerAv,
                                     p.reactivePowerAv, p.activeEnergy, p.reactiveEnergy}) {
        // The second line of a delta frame carries 0 for these six. A value given there is left
        // out of the text but still meets the comparison afterwards.
        out.add(delta && line == 1 ? 0 : value);
    }
    out.add(p.timingSec);
    out.end();
}

// The first field, in the record's key order, that the decoder does not give back as it is.
std::optional<std::string> differingField(const Phase& given, const Phase& made) {
    const auto real = [](const char* key, double value) {
        return std::string(key) + " " + numberText(value);
    };
    const auto whole = [](const char* key, std::int64_t value) {
        return std::string(key) + " " + numberText(value);
    };
    // Doubles are compared exactly, with no tolerance. A NaN in a field the frame does not carry
    // differs from anything and is caught here.
    if (given.voltage != made.voltage)
        return real("voltage", given.voltage);
    if (given.current != made.current)
        return real("current", given.current);
    if (given.angle != made.angle)
        return whole("angle", given.angle);
    if (given.deltaVoltage != made.deltaVoltage)
        return real("deltaVoltage", given.deltaVoltage);
    if (given.deltaAngle != made.deltaAngle)
        return whole("deltaAngle", given.deltaAngle);
    // An integer field added to Phase must be listed here too, or a changed value would pass
    // unseen.
    const std::pair<const char*, std::int64_t Phase::*> integers[] = {
        {"activePowerInst", &Phase::activePowerInst},
        {"reactivePowerInst", &Phase::reactivePowerInst},
        {"activePowerAv", &Phase::activePowerAv},
        {"reactivePowerAv", &Phase::reactivePowerAv},
        {"activeEnergy", &Phase::activeEnergy},
        {"reactiveEnergy", &Phase::reactiveEnergy},
        {"timingSec", &Phase::timingSec},
    };
    for (const auto& [key, field] : integers) {
        if (given.*field != made.*field) {
            return whole(key, given.*field);
        }
    }
    return std::nullopt;
}

FormatError noneAFrameHolds(std::size_t line, const std::string& what) {
    return FormatError(static_cast<int>(line) + 1, ": the " + what + " is not one a frame holds");
}

}  // namespace

FrameRecords checkedRecords(const FrameRecords& records) {
    std::string& frame = frameText();
    for (std::size_t line = 0; line < records.size(); ++line) {
        addRecordLine(frame, records[line], line);
    }
    FrameRecords made{};
    decodeInto(frame, made);
    for (std::size_t line = 0; line < records.size(); ++line) {
        if (const auto field = differingField(records[line], made[line])) {
            throw noneAFrameHolds(line, *field);
        }
    }
    return made;
}

namespace {

std::string stepsText(std::int64_t steps, std::size_t column) {
    return numberText(inUnit(steps, column));
}

// An empty value has no text in a frame, so it is refused before decoding, under its column's
// name.
std::int64_t required(const StoredReading& reading, std::size_t line, std::size_t column) {
    const auto value = reading.value({line, column});
    if (!value) {
        throw FormatError(static_cast<int>(line) + 1,
                          ": " + std::string(readingColumnsInfo[column].name) + " is empty");
    }
    return *value;
}

void addSteps(DeviceLine& out, const StoredReading& reading, std::size_t line, std::size_t column) {
    out.add(required(reading, line, column));
}

// The numbers are columns of the stored reading, in the order the frame sends them: 3, 1, 4 for a
// D line and 0, 1, 2 for others, then 5 to 10 and 11.
void addReadingLine(std::string& frame, const StoredReading& reading, std::size_t line,
                    char wiring) {
    const bool delta = wiring == 'D';
    DeviceLine out(frame, line, wiring);
    addSteps(out, reading, line, delta ? 3 : 0);
    addSteps(out, reading, line, 1);
    addSteps(out, reading, line, delta ? 4 : 2);
    for (std::size_t column = 5; column <= 10; ++column) {
        // These columns may be empty on this line, so required is not asked for them.
        if (delta && line == 1) {
            out.add(0);
        } else {
            addSteps(out, reading, line, column);
        }
    }
    addSteps(out, reading, line, 11);
    out.end();
}

}  // namespace

StoredReading checkedReading(const StoredReading& reading,
                             const std::array<char, readingLines>& wiring) {
    std::string& frame = frameText();
    for (std::size_t line = 0; line < readingLines; ++line) {
        if (!isWiringLetter(wiring[line])) {
            throw FormatError(static_cast<int>(line) + 1,
                              ": the wiring \"" + escapedBytes(std::string(1, wiring[line])) +
                                  "\" is not one letter");
        }
        addReadingLine(frame, reading, line, wiring[line]);
    }
    thread_local FrameRecords records{};
    decodeInto(frame, records);
    StoredReading made =
        storedReadingOf(records, localTimeAtOffset(reading.time, reading.utcOffsetMinutes));
    for (std::size_t line = 0; line < readingLines; ++line) {
        for (std::size_t column = 0; column < readingColumns; ++column) {
            const auto given = reading.value({line, column});
            // Compared as optionals: empty matches empty, while a value where the decoder leaves
            // none is refused below.
            if (given == made.value({line, column})) {
                continue;
            }
            const std::string name(readingColumnsInfo[column].name);
            if (!given) {
                throw FormatError(static_cast<int>(line) + 1, ": " + name + " is empty");
            }
            throw FormatError(
                static_cast<int>(line) + 1,
                ": " + name + " " + stepsText(*given, column) + " is not one a frame holds");
        }
    }
    // The decoded reading got its time by way of a local time; the given time and offset are put
    // back so that they leave unchanged.
    made.time = reading.time;
    made.utcOffsetMinutes = reading.utcOffsetMinutes;
    return made;
}

}  // namespace kelvaro
