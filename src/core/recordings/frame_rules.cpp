#include "recordings/frame_rules.h"

#include <cmath>
#include <optional>
#include <string>

#include "errors.h"
#include "text/escaped_bytes.h"
#include "text/number_text.h"

namespace kelvaro {

namespace {

constexpr std::string_view lineLetters = "ABCT";
// Whole tenths beyond 15 digits are beyond what a frame's number holds exactly.
constexpr double largestTenths = 1e15;

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A line of a frame, field by field.
class DeviceLine {
  public:
    DeviceLine(std::size_t line, char wiring) : line_(line) {
        text_ += lineLetters[line];
        text_ += ',';
        text_ += wiring;
    }
    void add(std::int64_t value) {
        text_ += ',';
        text_ += std::to_string(value);
    }
    void add(std::string_view field) {
        text_ += ',';
        text_ += field;
    }
    // A real as the whole tenths the device sends it in; a value beyond them is none it sends.
    void addTenths(double value, std::string_view name) {
        const double tenths = value * 10.0;
        if (!(std::fabs(tenths) < largestTenths)) {
            throw FormatError(
                static_cast<int>(line_) + 1,
                ": the " + std::string(name) + " " + numberText(value) + " is out of range");
        }
        add(std::string(std::signbit(tenths) ? "-" : "") +
            std::to_string(std::llround(std::fabs(tenths))));
    }
    std::string finished() && { return std::move(text_) + "\n"; }

  private:
    std::size_t line_;
    std::string text_;
};

FrameRecords decoded(const std::string& frame) {
    FrameRecords records{};
    decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}, records);
    return records;
}

char wiringLetterOf(const Phase& record, std::size_t line) {
    if (record.mode.size() != 1 || !isAsciiLetter(record.mode.front())) {
        throw FormatError(static_cast<int>(line) + 1,
                          ": the mode \"" + escapedBytes(record.mode) + "\" is not one letter");
    }
    return record.mode.front();
}

std::string recordLine(const Phase& p, std::size_t line) {
    const bool delta = p.mode == "D";
    DeviceLine out(line, wiringLetterOf(p, line));
    out.addTenths(delta ? p.deltaVoltage : p.voltage, delta ? "deltaVoltage" : "voltage");
    out.addTenths(p.current, "current");
    out.add(delta ? p.deltaAngle : p.angle);
    for (const std::int64_t value : {p.activePowerInst, p.reactivePowerInst, p.activePowerAv,
                                     p.reactivePowerAv, p.activeEnergy, p.reactiveEnergy}) {
        out.add(delta && line == 1 ? 0 : value);
    }
    out.add(p.timingSec);
    return std::move(out).finished();
}

// The first field, in the record's key order, that the decoder does not give back as it is.
std::optional<std::string> differingField(const Phase& given, const Phase& made) {
    const auto real = [](const char* key, double value) {
        return std::string(key) + " " + numberText(value);
    };
    const auto whole = [](const char* key, std::int64_t value) {
        return std::string(key) + " " + numberText(value);
    };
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
    std::string frame;
    for (std::size_t line = 0; line < records.size(); ++line) {
        frame += recordLine(records[line], line);
    }
    FrameRecords made = decoded(frame);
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

std::string readingLine(const StoredReading& reading, std::size_t line, char wiring) {
    const bool delta = wiring == 'D';
    DeviceLine out(line, wiring);
    addSteps(out, reading, line, delta ? 3 : 0);
    addSteps(out, reading, line, 1);
    addSteps(out, reading, line, delta ? 4 : 2);
    for (std::size_t column = 5; column <= 10; ++column) {
        if (delta && line == 1) {
            out.add(0);
        } else {
            addSteps(out, reading, line, column);
        }
    }
    addSteps(out, reading, line, 11);
    return std::move(out).finished();
}

}  // namespace

StoredReading checkedReading(const StoredReading& reading,
                             const std::array<char, readingLines>& wiring) {
    std::string frame;
    for (std::size_t line = 0; line < readingLines; ++line) {
        if (!isAsciiLetter(wiring[line])) {
            throw FormatError(static_cast<int>(line) + 1,
                              ": the wiring \"" + escapedBytes(std::string(1, wiring[line])) +
                                  "\" is not one letter");
        }
        frame += readingLine(reading, line, wiring[line]);
    }
    StoredReading made =
        storedReadingOf(decoded(frame), localTimeAtOffset(reading.time, reading.utcOffsetMinutes));
    for (std::size_t line = 0; line < readingLines; ++line) {
        for (std::size_t column = 0; column < readingColumns; ++column) {
            const auto given = reading.value({line, column});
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
    made.time = reading.time;
    made.utcOffsetMinutes = reading.utcOffsetMinutes;
    return made;
}

}  // namespace kelvaro
