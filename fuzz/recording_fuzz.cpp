// Reads arbitrary bytes as a recording (a trace CSV, a readings CSV, JSON lines, a journal,
// whichever its first bytes tell) and checks every reading it yields against the live rules:
// the frame the device would have sent for it, written here field by field and decoded by the
// live decoder, gives the same reading; written as a readings CSV and read back, it comes back
// whole; and a trace CSV's reading is what the live decoder makes of the lines it names.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/frame_parser.h"
#include "errors.h"
#include "recordings/recording_kind.h"
#include "recordings/recording_readings.h"
#include "store/readings_csv_reader.h"
#include "views/readings_csv.h"

namespace {

using kelvaro::readingColumns;
using kelvaro::readingLines;
using kelvaro::StoredReading;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class MemoryBytes : public std::streambuf {
  public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }
};

std::string field(const std::optional<std::int64_t>& value) {
    check(value.has_value());
    return std::to_string(*value);
}

// The device frame of a reading, by the field table: the voltage and angle fields carry the
// line values in delta wiring, and the second delta line's powers are never read.
std::string deviceFrameOf(const StoredReading& reading) {
    static constexpr char letters[] = "ABCT";
    const bool delta = reading.wiring == 'D';
    std::string frame;
    for (std::size_t line = 0; line < readingLines; ++line) {
        const auto value = [&](std::size_t column) { return reading.value({line, column}); };
        frame += letters[line];
        frame += ',';
        frame += reading.wiring;
        frame += ',' + field(value(delta ? 3 : 0));
        frame += ',' + field(value(1));
        frame += ',' + field(value(delta ? 4 : 2));
        for (std::size_t column = 5; column <= 10; ++column) {
            frame += ',' + (delta && line == 1 ? std::string("0") : field(value(column)));
        }
        frame += ',' + field(value(11)) + '\n';
    }
    return frame;
}

void checkAgainstTheLiveDecoder(const StoredReading& reading) {
    kelvaro::FrameRecords records{};
    const std::string frame = deviceFrameOf(reading);
    kelvaro::decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()},
                         records);
    StoredReading live = kelvaro::storedReadingOf(
        records, kelvaro::localTimeAtOffset(reading.time, reading.utcOffsetMinutes));
    check(live.values == reading.values && live.wiring == reading.wiring);
}

void checkItsWriterCouldHaveWrittenIt(const StoredReading& reading) {
    std::istringstream in(std::string(kelvaro::readingsHeader) + kelvaro::readingsRows(reading));
    kelvaro::UnreadableLines unreadable;
    std::vector<StoredReading> back;
    kelvaro::readReadingsCsv(
        in, [&](const StoredReading& again) { back.push_back(again); }, &unreadable);
    check(unreadable.count == 0 && back.size() == 1);
    check(back[0].values == reading.values && back[0].wiring == reading.wiring &&
          back[0].time == reading.time);
}

// The lines of the input from first, count of them.
std::vector<std::string> linesOf(std::span<const std::uint8_t> bytes, kelvaro::FileLines lines) {
    std::vector<std::string> found;
    std::string line;
    std::uint64_t number = 0;
    for (const std::uint8_t b : bytes) {
        if (b != '\n') {
            line += static_cast<char>(b);
            continue;
        }
        if (number >= lines.first && number < lines.first + lines.count) {
            found.push_back(line);
        }
        ++number;
        line.clear();
    }
    return found;
}

// A trace CSV's lines are the poll's stamp, ", " and the device's line, the sum's letter ABC.
void checkTheTraceLines(std::span<const std::uint8_t> bytes, kelvaro::FileLines lines,
                        const StoredReading& reading) {
    const std::vector<std::string> found = linesOf(bytes, lines);
    check(found.size() == readingLines);
    std::string frame;
    for (const std::string& line : found) {
        check(line.size() > 21);
        std::string device = line.substr(21);
        if (device.starts_with("ABC")) {
            device.replace(0, 3, "T");
        }
        frame += device + '\n';
    }
    kelvaro::FrameRecords records{};
    kelvaro::decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()},
                         records);
    const StoredReading live = kelvaro::storedReadingOf(
        records, kelvaro::localTimeAtOffset(reading.time, reading.utcOffsetMinutes));
    check(live.values == reading.values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    MemoryBytes in(bytes);
    std::optional<kelvaro::RecordingKind> kind;
    try {
        const auto content = kelvaro::readRecording(
            in, "fuzz", [&](const StoredReading& reading, kelvaro::FileLines lines) {
                checkAgainstTheLiveDecoder(reading);
                checkItsWriterCouldHaveWrittenIt(reading);
                if (!kind) {
                    const std::string_view head(reinterpret_cast<const char*>(data),
                                                std::min(size, kelvaro::recordingHeadBytes));
                    kind = kelvaro::recordingKindOf(head, "fuzz");
                }
                if (*kind == kelvaro::RecordingKind::traceCsv) {
                    checkTheTraceLines(bytes, lines, reading);
                }
            });
        check(content.unreadable.count == 0 || !content.unreadable.firstReason.empty());
    } catch (const kelvaro::RecordingError&) {
        // no recording of any kind, or one that cannot be read: said, nothing shown
    }
    return 0;
}
