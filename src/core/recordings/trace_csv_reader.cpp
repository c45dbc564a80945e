#include "recordings/trace_csv_reader.h"

#include <optional>

#include "errors.h"
#include "recordings/recording_lines.h"
#include "text/iso_time.h"

namespace kelvaro {

namespace {

constexpr std::size_t stampLength = 19;  // "2026-12-17 09.14.07"

// The time of a stamp, the zone asked once an hour: a stamp is the hour's start, as the zone has
// it, and its minutes and seconds, within which no zone changes its offset.
class StampTimes {
  public:
    std::optional<LocalTime> at(std::string_view stamp) {
        if (stamp.size() != stampLength || stamp[13] != '.' || stamp[16] != '.') {
            return std::nullopt;
        }
        const std::string_view hour = stamp.substr(0, 13);
        if (hour != hour_) {
            hour_ = hour;
            std::string start(hour);
            start += ".00.00";
            start_ = parseTraceTimestamp(start);
        }
        const auto minute = twoDigits(stamp.substr(14, 2));
        const auto second = twoDigits(stamp.substr(17, 2));
        if (!start_ || !minute || !second || *minute > 59 || *second > 59) {
            return std::nullopt;
        }
        LocalTime time = *start_;
        time.minute = *minute;
        time.second = *second;
        return time;
    }

  private:
    static std::optional<int> twoDigits(std::string_view text) {
        if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
            return std::nullopt;
        }
        return (text[0] - '0') * 10 + (text[1] - '0');
    }

    std::string hour_;
    std::optional<LocalTime> start_;
};

// The lines of one poll, gathered until its sum line.
struct FrameLines {
    std::string stamp;
    std::string bytes;  // as the device sent them
    std::uint64_t firstLine = 0;
    std::uint64_t lines = 0;
};

}  // namespace

std::optional<LocalTime> parseTraceTimestamp(std::string_view text) {
    if (text.size() != stampLength || text[10] != ' ' || text[13] != '.' || text[16] != '.') {
        return std::nullopt;
    }
    std::string iso(text);
    iso[10] = 'T';
    iso[13] = ':';
    iso[16] = ':';
    // The hour that begins at midnight is written 24; 00 is never written.
    if (iso.compare(11, 2, "24") == 0) {
        iso.replace(11, 2, "00");
    } else if (iso.compare(11, 2, "00") == 0) {
        return std::nullopt;
    }
    const auto moment = parseIsoMoment(iso);
    if (!moment) {
        return std::nullopt;
    }
    return localTimeOf(static_cast<std::time_t>(*moment));
}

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
        frame.lines = 0;
        const std::optional<LocalTime> time = times.at(frame.stamp);
        if (!time) {
            unreadable.add(frame.firstLine, lines,
                           lineText(frame.firstLine) + ": the time \"" + frame.stamp +
                               "\" is no date and time");
            return;
        }
        try {
            decodeFrame(
                {reinterpret_cast<const std::uint8_t*>(frame.bytes.data()), frame.bytes.size()},
                records);
        } catch (const FormatError& e) {
            unreadable.add(frame.firstLine, lines, fileLineReason(e, frame.firstLine));
            return;
        }
        take(records, *time, {frame.firstLine - 1, lines});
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
        if (letter == 'A' || stamp != frame.stamp) {
            decode();
        }
        if (frame.lines == 0) {
            frame.stamp = stamp;
            frame.firstLine = number;
            frame.bytes.clear();  // its room kept for the next frame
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
