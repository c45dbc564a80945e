#include "acquisition/frame_parser.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "acquisition/complete_lines.h"
#include "acquisition/decimal_field.h"
#include "acquisition/one_decimal.h"
#include "errors.h"

namespace kelvaro {

namespace {

constexpr int lastPosition = 11;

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

// The wiring letter is read as ASCII text; it is the same on every line, so it is only copied
// when it changes.
void assignAscii(std::string& text, std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 127) {
            throw FormatError("Invalid ASCII in the wiring letter");
        }
    }
    if (text != bytes) {
        text.assign(bytes);
    }
}

// The letter that begins each line of a frame, by the line's place.
constexpr std::string_view lineLetters = "ABCT";

std::string lineName(std::int64_t ordinal) {
    return "Line " + std::to_string(ordinal + 1);
}

class FrameDecoder {
  public:
    explicit FrameDecoder(Phases& phases) : phases_(phases) {}

    // Every line must be whole and in its place: twelve fields, the first of them the line's
    // letter. A line that is not is a shifted, cut or foreign line whose fields would land in
    // the wrong places, so it ends the parse before anything of it is stored.
    void decode(std::span<const std::uint8_t> bytes) {
        const char* next = reinterpret_cast<const char*>(bytes.data());
        const char* const end = next + bytes.size();
        int position = 0;
        while (next != end) {
            FieldScan field = scanField(next, end);
            const char* const separator = field.end;  // there is always one: a line feed ends
            const bool lineEnd = *separator == '\n';
            if (lineEnd) {
                checkLineComplete(position);
                field = withoutCarriageReturn(field, next);
            } else if (position == lastPosition) {
                throw FormatError(lineName(lineCount_) + " has more than 12 fields");
            }
            convert(position, field, std::string_view(next, field.end));
            next = separator + 1;
            if (lineEnd) {
                saveDataIntoClass(phases_, workingPhase_, ++lineCount_);
                position = 0;
            } else {
                ++position;
            }
        }
    }

  private:
    void checkLineComplete(int position) const {
        if (position != lastPosition) {
            throw FormatError(lineName(lineCount_) + " has only " + std::to_string(position + 1) +
                              " of its 12 fields");
        }
    }

    // A carriage return right before the line feed belongs to the line end, not to the field.
    static FieldScan withoutCarriageReturn(const FieldScan& field, const char* start) {
        if (field.end != start && field.end[-1] == '\r') {
            return scanField(start, field.end - 1);
        }
        return field;
    }

    void checkLineLetter(std::string_view raw) const {
        if (lineCount_ >= static_cast<std::int64_t>(lineLetters.size())) {
            throw FormatError("The frame has more than four lines");
        }
        const char letter = lineLetters[static_cast<std::size_t>(lineCount_)];
        if (raw.size() != 1 || raw.front() != letter) {
            throw FormatError(lineName(lineCount_) + " does not begin with " + letter);
        }
    }

    bool delta() const { return workingPhase_.mode == "D"; }

    // The long or malformed fields go through the careful reading, which also words the error.
    double real(const FieldScan& field, std::string_view raw) {
        if (field.wellFormed() && field.digits <= FieldScan::exactRealDigits) {
            const auto value = static_cast<double>(field.value);
            return field.negative ? -value : value;
        }
        return readRealField(cleanedField(raw, scratch_));
    }

    std::int64_t integer(const FieldScan& field, std::string_view raw) {
        if (field.wellFormed() && field.digits <= FieldScan::exactIntegerDigits) {
            const auto value = static_cast<std::int64_t>(field.value);
            return field.negative ? -value : value;
        }
        return readIntegerField(cleanedField(raw, scratch_));
    }

    void convert(int position, const FieldScan& field, std::string_view raw) {
        Phase& p = workingPhase_;
        switch (position) {
            case 0:
                checkLineLetter(raw);
                break;
            case 1:
                assignAscii(p.mode, raw);
                break;
            case 2:
                convertVoltage(real(field, raw) / 10.0);
                break;
            case 3:
                p.current = real(field, raw) / 10.0;
                break;
            case 4:
                convertAngle(normalisedAngle(integer(field, raw)));
                break;
            case 11:
                p.timingSec = integer(field, raw);
                break;
            default:
                convertPowerOrEnergy(position, field, raw);
                break;
        }
    }

    void convertVoltage(double volts) {
        Phase& p = workingPhase_;
        if (delta()) {
            p.deltaVoltage = roundToOneDecimal(volts);
            p.voltage = roundToOneDecimal(p.deltaVoltage / std::sqrt(3.0));
        } else {
            p.voltage = roundToOneDecimal(volts);
            p.deltaVoltage = 0.0;
        }
    }

    void convertAngle(std::int64_t degrees) {
        Phase& p = workingPhase_;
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
        std::int64_t* const fields[] = {
            &workingPhase_.activePowerInst, &workingPhase_.reactivePowerInst,
            &workingPhase_.activePowerAv,   &workingPhase_.reactivePowerAv,
            &workingPhase_.activeEnergy,    &workingPhase_.reactiveEnergy,
        };
        std::int64_t& target = *fields[position - 5];
        target = delta() && lineCount_ == 1 ? 0 : integer(field, raw);
    }

    Phases& phases_;
    Phase workingPhase_;
    std::string scratch_;
    std::int64_t lineCount_ = 0;
};

}  // namespace

void saveThreePhasesData(Phases& phases, std::span<const std::uint8_t> trameBuffer) {
    if (trameBuffer.empty() || trameBuffer.front() != 'A') {
        return;
    }
    FrameDecoder(phases).decode(completeLines(trameBuffer));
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
