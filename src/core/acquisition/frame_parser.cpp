#include "acquisition/frame_parser.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "acquisition/complete_lines.h"
#include "acquisition/decimal_field.h"
#include "acquisition/one_decimal.h"
#include "errors.h"
#include "text/escaped_bytes.h"

namespace kelvaro {

namespace {

constexpr int lastPosition = 11;
constexpr std::int64_t linesOfAFrame = 4;

std::int64_t normalisedAngle(std::int64_t degrees) {
    const std::int64_t rest = degrees % 360;
    return rest < 0 ? rest + 360 : rest;
}

// The delta angle's offset to the phase angle, by the line's ordinal (0 for the first line).
std::int64_t deltaAngleOffset(std::int64_t ordinal) {
    if (ordinal == 0) {
        return -30;
    }
    return ordinal == 1 ? -90 : 30;
}

// The letter that begins each line of a frame, by the line's place.
constexpr std::string_view lineLetters = "ABCT";

constexpr const char* fieldNames[] = {
    "line letter",
    "wiring",
    "voltage",
    "current",
    "angle",
    "instantaneous active power",
    "instantaneous reactive power",
    "average active power",
    "average reactive power",
    "active energy",
    "reactive energy",
    "averaging window",
};

// Field text as a user can read it in a message, cut short when it is long.
std::string asShown(std::string_view raw) {
    constexpr std::size_t longest = 24;
    const bool cut = raw.size() > longest;
    return "\"" + escapedBytes(raw.substr(0, longest)) + (cut ? "…" : "") + "\"";
}

class FrameDecoder {
  public:
    explicit FrameDecoder(FrameRecords& records) : records_(records) {}

    // Every line must be whole and in its place: twelve fields, the first of them the line's
    // letter. A line that is not is a shifted, cut or foreign line whose fields would land in
    // the wrong places.
    void decode(std::span<const std::uint8_t> bytes) {
        const char* next = reinterpret_cast<const char*>(bytes.data());
        const char* const end = next + bytes.size();
        const char* lineStart = next;
        int position = 0;
        while (next != end) {
            FieldScan field = scanField(next, end);
            const char* const separator = field.end;  // there is always one: a line feed ends
            const bool lineEnd = *separator == '\n';
            if (lineEnd) {
                checkLineComplete(position);
                field = withoutCarriageReturn(field, next);
            } else if (position == lastPosition) {
                throw tooManyFields(lineStart, end);
            }
            convert(position, field, std::string_view(next, field.end));
            next = separator + 1;
            if (lineEnd) {
                ++lineCount_;
                position = 0;
                lineStart = next;
            } else {
                ++position;
            }
        }
        if (lineCount_ < linesOfAFrame) {
            throw FormatError("the frame has only " + std::to_string(lineCount_) +
                              " of its 4 lines");
        }
    }

  private:
    // A fault in the line being read: "line 2" and rest.
    FormatError lineError(const std::string& rest) const {
        return FormatError(static_cast<int>(lineCount_) + 1, rest);
    }

    void checkLineComplete(int position) const {
        if (position != lastPosition) {
            throw lineError(" has " + std::to_string(position + 1) +
                            (position == 0 ? " field" : " fields") + ", a frame line has 12");
        }
    }

    FormatError tooManyFields(const char* lineStart, const char* end) const {
        const char* const lineEnd = std::find(lineStart, end, '\n');
        const auto fields = std::count(lineStart, lineEnd, ',') + 1;
        return lineError(" has " + std::to_string(fields) + " fields, a frame line has 12");
    }

    FormatError fieldError(int position, std::string_view raw, std::string_view what) const {
        const std::string name = fieldNames[position];
        if (raw.empty()) {
            return lineError(": the " + name + " is empty");
        }
        return lineError(": the " + name + " " + asShown(raw) + " " + std::string(what));
    }

    // A carriage return right before the line feed belongs to the line end, not to the field.
    static FieldScan withoutCarriageReturn(const FieldScan& field, const char* start) {
        if (field.end != start && field.end[-1] == '\r') {
            return scanField(start, field.end - 1);
        }
        return field;
    }

    void checkLineLetter(std::string_view raw) const {
        if (lineCount_ >= linesOfAFrame) {
            throw FormatError("the frame has more than 4 lines");
        }
        const char letter = lineLetters[static_cast<std::size_t>(lineCount_)];
        if (raw.size() != 1 || raw.front() != letter) {
            throw lineError(" begins with " + asShown(raw) + ", not \"" + letter + "\"");
        }
    }

    // One ASCII letter, the same on all four lines: a delta frame read as star would show the
    // line voltage as the phase voltage.
    void readWiring(std::string_view raw) {
        if (raw.size() != 1 || !isWiringLetter(raw.front())) {
            throw fieldError(1, raw, "is not one letter");
        }
        if (lineCount_ > 0 && records_[0].mode != raw) {
            throw lineError(": the wiring " + asShown(raw) + " differs from line 1's " +
                            asShown(records_[0].mode));
        }
        if (line().mode != raw) {
            line().mode = std::string(raw);
        }
    }

    bool delta() const { return line().mode == "D"; }

    // The long or malformed fields go through the careful reading, which also words the error;
    // the common field stays on the short path.
    double real(int position, const FieldScan& field, std::string_view raw) {
        if (field.wellFormed() && field.digits <= FieldScan::exactRealDigits) [[likely]] {
            const auto value = static_cast<double>(field.value);
            return field.negative ? -value : value;
        }
        return careful(position, field, raw, readRealField);
    }

    std::int64_t integer(int position, const FieldScan& field, std::string_view raw) {
        if (field.wellFormed() && field.digits <= FieldScan::exactIntegerDigits) [[likely]] {
            const auto value = static_cast<std::int64_t>(field.value);
            return field.negative ? -value : value;
        }
        return careful(position, field, raw, readIntegerField);
    }

    // A malformed field is no number; a well-formed one can still be beyond what its kind holds.
    template <typename Value>
    [[gnu::noinline]] Value careful(int position, const FieldScan& field, std::string_view raw,
                                    Value (*read)(std::string_view)) {
        if (!field.wellFormed()) {
            throw fieldError(position, raw, "is not a number");
        }
        try {
            return read(cleanedField(raw, scratch_));
        } catch (const FormatError&) {
            throw fieldError(position, raw, "is out of range");
        }
    }

    void convert(int position, const FieldScan& field, std::string_view raw) {
        Phase& p = line();
        switch (position) {
            case 0:
                checkLineLetter(raw);
                break;
            case 1:
                readWiring(raw);
                break;
            case 2:
                convertVoltage(real(position, field, raw) / 10.0);
                break;
            case 3:
                p.current = real(position, field, raw) / 10.0;
                break;
            case 4:
                convertAngle(normalisedAngle(integer(position, field, raw)));
                break;
            case 11:
                p.timingSec = integer(position, field, raw);
                break;
            default:
                convertPowerOrEnergy(position, field, raw);
                break;
        }
    }

    void convertVoltage(double volts) {
        Phase& p = line();
        if (delta()) {
            p.deltaVoltage = roundToOneDecimal(volts);
            p.voltage = roundToOneDecimal(p.deltaVoltage / std::sqrt(3.0));
        } else {
            p.voltage = roundToOneDecimal(volts);
            p.deltaVoltage = 0.0;
        }
    }

    void convertAngle(std::int64_t degrees) {
        Phase& p = line();
        if (delta()) {
            p.deltaAngle = degrees;
            p.angle = normalisedAngle(degrees + deltaAngleOffset(lineCount_));
        } else {
            p.angle = degrees;
            p.deltaAngle = 0;
        }
    }

    // The device leaves the power and energy fields of the second delta line meaningless:
    // they are stored as 0 and never read.
    void convertPowerOrEnergy(int position, const FieldScan& field, std::string_view raw) {
        Phase& p = line();
        std::int64_t* const fields[] = {
            &p.activePowerInst, &p.reactivePowerInst, &p.activePowerAv,
            &p.reactivePowerAv, &p.activeEnergy,      &p.reactiveEnergy,
        };
        std::int64_t& target = *fields[position - 5];
        target = delta() && lineCount_ == 1 ? 0 : integer(position, field, raw);
    }

    // The record of the line being read: a complete line rewrites every field of it.
    Phase& line() { return records_[static_cast<std::size_t>(lineCount_)]; }
    const Phase& line() const { return records_[static_cast<std::size_t>(lineCount_)]; }

    FrameRecords& records_;
    std::string scratch_;
    std::int64_t lineCount_ = 0;
};

}  // namespace

void decodeFrame(std::span<const std::uint8_t> trameBuffer, FrameRecords& records) {
    FrameDecoder(records).decode(completeLines(trameBuffer));
}

void saveThreePhasesData(Phases& phases, std::span<const std::uint8_t> trameBuffer) {
    if (trameBuffer.empty() || trameBuffer.front() != 'A') {
        return;
    }
    FrameRecords records;
    decodeFrame(trameBuffer, records);
    saveFrame(phases, records);
}

void saveFrame(Phases& phases, const FrameRecords& records,
               const std::optional<LocalTime>& readAt) {
    for (std::size_t line = 0; line < records.size(); ++line) {
        saveDataIntoClass(phases, records[line], static_cast<std::int64_t>(line) + 1);
    }
    if (phases.times.size() == PhaseList::capacity()) {
        phases.times.pop_front();
    }
    phases.times.push_back(readAt);
}

void saveDataIntoClass(Phases& phases, const Phase& record, std::int64_t lineNumber) {
    if (lineNumber == 1) {
        if (phases.lastIndex == Phases::maxLastIndex) {
            for (auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
                if (!list->empty()) {
                    list->pop_front();
                }
            }
        } else {
            ++phases.lastIndex;
        }
        phases.phase1.push_back(record);
    } else if (lineNumber == 2) {
        phases.phase2.push_back(record);
    } else if (lineNumber == 3) {
        phases.phase3.push_back(record);
    } else {
        phases.sum.push_back(record);
    }
}

}  // namespace kelvaro
