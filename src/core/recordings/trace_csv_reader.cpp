#include "recordings/trace_csv_reader.h"

#include <optional>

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

void readTraceCsv(std::istream& in,
                  const std::function<void(const FrameRecords&, const LocalTime&, FileLines)>& take,
                  UnreadableLines& unreadable) {
    FrameRecords records{};
    FrameLines frame;
    StampTimes times;
    const auto decode = [&] {
        if (frame.lines == 0) {
            return;
        }
        try {
            const LocalTime time = times.at(frame.stamp);
            decodeFrame(
                {reinterpret_cast<const std::uint8_t*>(frame.bytes.data()), frame.bytes.size()},
                records);
            take(records, time, {frame.firstLine - 1, frame.lines});
        } catch (const FormatError& e) {
            unreadable.add(frame.firstLine, frame.lines,
                           lineText(frame.firstLine) + ": " + e.what());
        }
        frame.bytes.clear();  // its room kept for the next frame
        frame.lines = 0;
    };
    std::streambuf& bytes = *in.rdbuf();
    std::string line;
    bool tooLong = false;
    for (std::uint64_t number = 1; nextRecordingLine(bytes, line, tooLong); ++number) {
        const bool stamped =
            line.size() > stampLength + 3 && line.compare(stampLength, 2, ", ") == 0;
        const std::string_view rest = stamped ? std::string_view(line).substr(stampLength + 2) : "";
        const bool sum = rest.starts_with("ABC");
        const char letter = sum ? 'T' : rest.empty() ? '\0' : rest.front();
        if (tooLong || !stamped ||
            (letter != 'A' && letter != 'B' && letter != 'C' && letter != 'T')) {
            decode();
            unreadable.add(number, 1,
                           lineText(number) + (tooLong ? " is longer than a line of a frame can be"
                                                       : " is no line of a frame after its time"));
            continue;
        }
        const std::string_view stamp = std::string_view(line).substr(0, stampLength);
        if (letter == 'A' || stamp != frame.stamp) {
            decode();
        }
        if (frame.lines == 0) {
            frame.stamp = stamp;
            frame.firstLine = number;
        }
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
