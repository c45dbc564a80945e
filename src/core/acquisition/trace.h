// The trace of the text received from the device: where the loop puts the frames it takes in,
// and the rule that turns their bytes into the plain and the timestamped text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/local_time.h"

namespace kelvaro {

// Takes in the complete lines of a frame, as the poll at pollTime read them.
class TraceSink {
  public:
    virtual ~TraceSink() = default;
    virtual void append(std::span<const std::uint8_t> lines, const LocalTime& pollTime) = 0;
    // The bytes read from now on are a new stream (the port came back, or another was
    // connected): the frames before and after are not one run of the device.
    virtual void newStream() {}
};

// The lines of a frame buffer that go into the trace: its complete lines, up to and including
// its last line feed, since a cut-off beginning of the next frame would otherwise run on into
// the next poll's first line. Bytes above 127 are kept: the trace shows what came.
std::span<const std::uint8_t> tracedLines(std::span<const std::uint8_t> trameBuffer);

// Throws FormatError, naming the line and the byte, when a byte of the lines is above 127: such
// a frame is traced, never stored.
void requireAscii(std::span<const std::uint8_t> lines);

// Appends the trace text of a frame's lines: each "T" written "ABC", and stamp (the poll's
// timestamp and ", ") in front of every line letter. The plain text is the same with no stamp.
// The lines of a frame with a byte above 127 are written escaped and marked as not stored
// (notStoredLines).
void appendTraceLines(std::string& text, std::span<const std::uint8_t> lines,
                      std::string_view stamp);

// Appends the frame buffer's lines to the trace, whatever bytes they hold.
void saveDataIntoTempoClass(TraceSink& trace, std::span<const std::uint8_t> trameBuffer,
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

// Both texts in memory: the trace of a bounded run of reads (a capture, a poll of the recorder).
struct TraceText : TraceSink {
    std::string rawText;
    std::string timestampedText;

    void append(std::span<const std::uint8_t> lines, const LocalTime& pollTime) override {
        appendTraceLines(rawText, lines, {});
        appendTraceLines(timestampedText, lines, stamp_.at(pollTime));
    }

  private:
    TraceStamp stamp_;
};

}  // namespace kelvaro
