// The readings CSV: one row a reading and a line of the frame, each value in its unit, with the
// unit in the header, so that a spreadsheet or pandas reads it as it is. The window's recording
// and `kelvaro-cli record --readings` write the same file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "acquisition/frame_parser.h"
#include "files/new_file.h"
#include "store/reading.h"
#include "text/local_time.h"

namespace kelvaro {

inline constexpr std::string_view readingsHeader =
    "time,phase,wiring,voltage_V,current_A,angle_deg,line_voltage_V,line_angle_deg,"
    "active_power_W,reactive_power_var,active_power_avg_W,reactive_power_avg_var,"
    "active_energy_Wh,reactive_energy_varh,averaging_s\n";

// The four rows of a frame: ISO 8601 local time with its offset; phase1, phase2, phase3 or sum;
// Star, Delta or Monophase; then the values. What the device does not measure stays empty: the
// line-to-line values outside delta wiring, the powers and energies of the second delta line.
std::string readingsRows(const FrameRecords& records, const LocalTime& pollTime);

// The same rows from a reading the store kept: what "Save readings…" writes of a span.
std::string readingsRows(const StoredReading& reading);

// A readings file that cannot be opened or written; the message names the file and why.
class ReadingsFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ReadingsFile {
  public:
    // Opens the file to append to it, never through a symbolic link; a new or empty file gets
    // the header first. Throws ReadingsFileError.
    explicit ReadingsFile(const std::filesystem::path& path);
    // A file that must not exist yet: a saved span never adds to another file.
    static ReadingsFile createNew(const std::filesystem::path& path);

    // Appends the frame's rows and hands them to the system. When the write fails (a full disk)
    // the file is cut back to the rows before, each whole, and ReadingsFileError says why.
    void append(const FrameRecords& records, const LocalTime& pollTime);
    void append(const StoredReading& reading);

    const std::filesystem::path& path() const { return file_.path(); }
    // The rows written by this file, header left out.
    std::uint64_t rows() const { return rows_; }

  private:
    explicit ReadingsFile(NewFile file);
    void write(const std::string& text);

    NewFile file_;
    std::uint64_t rows_ = 0;
};

}  // namespace kelvaro
