/*
 * Gathers consecutive lines into one frame and decodes it when its sum line arrives, when a line
 * that cannot belong to it comes, or at the end of the file. StampTimes turns the frame's stamp
 * into a moment and decodeFrame checks its bytes; only when both succeed does take get the
 * records. Otherwise the whole frame is counted in unreadable. A single FrameRecords and a single
 * FrameLines serve for all frames, so take sees records that the next frame overwrites.
 */
#include "recordings/trace_csv_reader.h"

#include <optional>

#include "acquisition/trace_escapes.h"
#include "errors.h"
#include "recordings/recording_lines.h"
#include "recordings/trace_stamp.h"

namespace kelvaro {

namespace {

constexpr std::size_t stampLength = 19;  // "2026-12-17 09.14.07"

// The lines of one poll, gathered until its sum line.
struct FrameLines {
    std::string stamp;
    std::string bytes;  // as the device sent them
    std::uint64_t firstLine = 0;
    std::uint64_t lines = 0;
};

}  // namespace

void readTraceCsv(std::streambuf& in,
                  const std::function<void(const FrameRecords&, const LocalTime&, FileLines)>& take,
                  UnreadableLines& unreadable) {
    FrameRecords records{};
    FrameLines frame;
    StampTimes times;
    const auto decode = [&] {
        if (frame.lines == 0) {
            return;
        }
        const std::uint64_t lines = frame.lines;
        // Emptied before anything can fail, so each way out leaves no frame under way and a second
        // call does nothing.
        frame.lines = 0;
        LocalTime time;
        try {
            // Asked before the bytes are decoded, so that a frame with a good stamp but bad bytes
            // still moves StampTimes forward for the stamps after it.
            time = times.at(frame.stamp);
            decodeFrame(
                {reinterpret_cast<const std::uint8_t*>(frame.bytes.data()), frame.bytes.size()},
                records);
        } catch (const FormatError& e) {
            unreadable.add(frame.firstLine, lines, fileLineReason(e, frame.firstLine));
            return;
        }
        take(records, time, {frame.firstLine - 1, lines});
    };
    RecordingLines lines(in);
    while (lines.next()) {
        const std::string& line = lines.text();
        const std::uint64_t number = lines.number();
        if (const auto fault = lines.fault()) {
            // A frame under way ends with the line that cannot be read.
            const bool inFrame = frame.lines > 0;
            unreadable.add(inFrame ? frame.firstLine : number, inFrame ? frame.lines + 1 : 1,
                           *fault);
            frame.lines = 0;
            continue;
        }
        // The tool marked it: a frame traced as it came but never stored, which no reading is.
        if (isNotStoredLine(line)) {
            decode();
            unreadable.add(number, 1, lineText(number) + " is of a frame that was not stored");
            continue;
        }
        const bool stamped =
            line.size() > stampLength + 3 && line.compare(stampLength, 2, ", ") == 0;
        const std::string_view rest = stamped ? std::string_view(line).substr(stampLength + 2) : "";
        const bool sum = rest.starts_with("ABC");
        const char letter = sum ? 'T' : rest.empty() ? '\0' : rest.front();
        if (!stamped || (letter != 'A' && letter != 'B' && letter != 'C' && letter != 'T')) {
            decode();
            unreadable.add(number, 1, lineText(number) + " is no line of a frame after its time");
            continue;
        }
        const std::string_view stamp = std::string_view(line).substr(0, stampLength);
        // Two polls can share a stamp, so an A line starts a new frame even when the second has
        // not changed. A new stamp ends the frame before it, even one that lacks its sum line.
        if (letter == 'A' || stamp != frame.stamp) {
            decode();
        }
        if (frame.lines == 0) {
            frame.stamp = stamp;
            frame.firstLine = number;
            frame.bytes.clear();  // its room kept for the next frame
        }
        // Restores the line as the device sent it: a sum line "ABC" becomes "T" again, with the
        // rest unchanged and a line feed added.
        frame.bytes += letter;
        frame.bytes += rest.substr(sum ? 3 : 1);
        frame.bytes += '\n';
        ++frame.lines;
        if (letter == 'T') {
            decode();
        }
    }
    decode();
}

}  // namespace kelvaro
