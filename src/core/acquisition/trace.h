// Appends the text of a frame buffer to the trace, plainly and with the poll's timestamp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "classes/tempo_data.h"
#include "text/local_time.h"

namespace kelvaro {

// Appends the buffer's complete lines (up to and including its last line feed): a cut-off
// beginning of the next frame would otherwise run on into the next poll's first line. Each
// "T" is written "ABC", and stamp (the poll's timestamp and ", ") goes in front of every line
// letter of the timestamped text. Throws FormatError, appending nothing, when a byte of those
// lines is not ASCII.
void saveDataIntoTempoClass(TempoData& trace, std::span<const std::uint8_t> trameBuffer,
                            std::string_view stamp);

// The same, stamped with the trace timestamp of pollTime.
void saveDataIntoTempoClass(TempoData& trace, std::span<const std::uint8_t> trameBuffer,
                            const LocalTime& pollTime);

// The text written in front of each line letter: the trace timestamp and ", ". It is made again
// only when the time differs from the last one asked, so that polls within one second of the
// clock share it.
class TraceStamp {
  public:
    std::string_view at(const LocalTime& time);

  private:
    std::optional<LocalTime> time_;
    std::string text_;
};

}  // namespace kelvaro
