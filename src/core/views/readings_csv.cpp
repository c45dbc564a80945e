#include "views/readings_csv.h"

#include <cerrno>
#include <cstring>

#include "text/iso_time.h"

namespace kelvaro {

namespace {

constexpr const char* lineNames[] = {"phase1", "phase2", "phase3", "sum"};

std::string wiring(const std::string& letter) {
    if (letter == "S") {
        return "Star";
    }
    if (letter == "D") {
        return "Delta";
    }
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
    std::string text = time + "," + lineNames[line] + "," + wiring(phase.mode) + "," +
                       tenths(phase.voltage) + "," + tenths(phase.current) + "," +
                       whole(phase.angle) + "," + (delta ? tenths(phase.deltaVoltage) : "") + "," +
                       (delta ? whole(phase.deltaAngle) : "");
    for (const std::int64_t value :
         {phase.activePowerInst, phase.reactivePowerInst, phase.activePowerAv,
          phase.reactivePowerAv, phase.activeEnergy, phase.reactiveEnergy}) {
        text += ',';
        if (powers) {
            text += whole(value);
        }
    }
    return text + "," + whole(phase.timingSec) + "\n";
}

std::FILE* openToAppend(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"ab");
#else
    return std::fopen(path.c_str(), "abe");
#endif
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

ReadingsFile::ReadingsFile(std::filesystem::path path) : path_(std::move(path)) {
    file_ = openToAppend(path_);
    if (file_ == nullptr) {
        throw ReadingsFileError("the readings file " + path_.string() +
                                " cannot be opened: " + std::strerror(errno));
    }
    std::error_code error;
    size_ = std::filesystem::file_size(path_, error);
    if (size_ == 0) {
        write(std::string(readingsHeader));
    }
}

ReadingsFile::~ReadingsFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void ReadingsFile::append(const FrameRecords& records, const LocalTime& pollTime) {
    write(readingsRows(records, pollTime));
    rows_ += records.size();
}

void ReadingsFile::write(const std::string& text) {
    if (file_ != nullptr && std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
        std::fflush(file_) == 0) {
        size_ += text.size();
        return;
    }
    const std::string reason = std::strerror(errno);
    // A row cut short would be read as a reading: the file goes back to its whole rows.
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    std::error_code ignored;
    std::filesystem::resize_file(path_, size_, ignored);
    file_ = openToAppend(path_);
    throw ReadingsFileError("the readings file " + path_.string() +
                            " cannot be written: " + reason);
}

}  // namespace kelvaro
