/*
 * Writes readings as CSV rows, one for each phase and one for the sum, and appends them to a file.
 * Rows come either from freshly polled records, with real numbers, or from stored readings, kept
 * as integer steps; both begin with time, line name and wiring. The file class puts the header
 * into an empty file, then formats each reading completely before one write. File errors leave it
 * as ReadingsFileError with the subject named.
 */
#include "views/readings_csv.h"

#include "text/iso_time.h"

namespace kelvaro {

namespace {

// Indexed by line number for both kinds of reading, so the order must follow that of the records.
constexpr const char* lineNames[] = {"phase1", "phase2", "phase3", "sum"};

std::string wiring(const std::string& letter) {
    if (letter == "S") {
        return "Star";
    }
    if (letter == "D") {
        return "Delta";
    }
    // An unknown letter is written as it stands, so the column still shows what was received.
    return letter == "M" ? "Monophase" : letter;
}

std::string tenths(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string row(const Phase& phase, std::size_t line, const std::string& time) {
    const bool delta = phase.mode == "D";
    // The device sends no powers on the second line of a delta frame: 0 there is no reading.
    const bool powers = !(delta && line == 1);
    const auto whole = [](std::int64_t value) { return std::to_string(value); };
    // Outside delta wiring the two delta fields are left empty but keep their commas, so later
    // columns stay in place.
    std::string text = time + "," + lineNames[line] + "," + wiring(phase.mode) + "," +
                       tenths(phase.voltage) + "," + tenths(phase.current) + "," +
                       whole(phase.angle) + "," + (delta ? tenths(phase.deltaVoltage) : "") + "," +
                       (delta ? whole(phase.deltaAngle) : "");
    for (const std::int64_t value :
         {phase.activePowerInst, phase.reactivePowerInst, phase.activePowerAv,
          phase.reactivePowerAv, phase.activeEnergy, phase.reactiveEnergy}) {
        // The comma comes before the test for the same reason: a field without a reading is empty,
        // not absent.
        text += ',';
        if (powers) {
            text += whole(value);
        }
    }
    return text + "," + whole(phase.timingSec) + "\n";
}

}  // namespace

std::string readingsRows(const FrameRecords& records, const LocalTime& pollTime) {
    const std::string time = isoLocalTime(pollTime);
    std::string rows;
    for (std::size_t line = 0; line < records.size(); ++line) {
        rows += row(records[line], line, time);
    }
    return rows;
}

namespace {

// Exactly from the steps: 2308 tenths are "230.8", -5 are "-0.5".
std::string stepsText(std::int64_t steps, std::size_t column) {
    if (readingColumnsInfo[column].decimals == 0) {
        return std::to_string(steps);
    }
    // The sign is handled apart because -5 / 10 is 0 and would lose it. Negating as unsigned also
    // works for the smallest int64, whose positive counterpart does not fit the signed type.
    const std::uint64_t magnitude =
        steps < 0 ? 0 - static_cast<std::uint64_t>(steps) : static_cast<std::uint64_t>(steps);
    std::string text = steps < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    text += '.';
    text += std::to_string(magnitude % 10);
    return text;
}

std::string wiringWord(char letter) {
    return wiring(std::string(1, letter));
}

}  // namespace

// The time uses the offset stored with the reading, so the rows do not depend on the zone of the
// machine that writes them. A missing value leaves its field empty.
std::string readingsRows(const StoredReading& reading) {
    const std::string time =
        isoLocalTime(localTimeAtOffset(reading.time, reading.utcOffsetMinutes));
    std::string rows;
    for (std::size_t line = 0; line < readingLines; ++line) {
        rows += time + "," + lineNames[line] + "," + wiringWord(reading.wiring);
        for (std::size_t column = 0; column < readingColumns; ++column) {
            rows += ',';
            if (const auto& steps = reading.value({line, column})) {
                rows += stepsText(*steps, column);
            }
        }
        rows += '\n';
    }
    return rows;
}

namespace {

// A function of its own, so that the error can be translated while the constructor's argument is
// still being built.
NewFile openReadings(const std::filesystem::path& path) {
    try {
        return NewFile::openToAppend(path);
    } catch (const FileError& e) {
        throw ReadingsFileError("the readings file " + std::string(e.what()));
    }
}

}  // namespace

ReadingsFile::ReadingsFile(const std::filesystem::path& path) : ReadingsFile(openReadings(path)) {}

ReadingsFile::ReadingsFile(NewFile file) : file_(std::move(file)) {
    // Only an empty file gets the header; appending to one that already has rows continues below
    // them.
    if (file_.size() == 0) {
        write(std::string(readingsHeader));
    }
}

// Goes through the same constructor as opening does, so a new file starts with its header too.
ReadingsFile ReadingsFile::createNew(const std::filesystem::path& path) {
    try {
        return ReadingsFile(NewFile::create(path));
    } catch (const FileError& e) {
        throw ReadingsFileError("the readings file " + std::string(e.what()));
    }
}

void ReadingsFile::append(const FrameRecords& records, const LocalTime& pollTime) {
    write(readingsRows(records, pollTime));
    // Counted after the write, so a failed append leaves the number unchanged. The header is not
    // included.
    rows_ += records.size();
}

void ReadingsFile::append(const StoredReading& reading) {
    write(readingsRows(reading));
    rows_ += readingLines;
}

// A row cut short would be read as a reading: the file layer takes the file back to its whole
// rows.
void ReadingsFile::write(const std::string& text) {
    // The rows of one reading arrive here as one text, so they go to the file layer in a single
    // append.
    try {
        file_.append(text);
    } catch (const FileError& e) {
        throw ReadingsFileError("the readings file " + std::string(e.what()));
    }
}

}  // namespace kelvaro
