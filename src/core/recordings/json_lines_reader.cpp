#include "recordings/json_lines_reader.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "errors.h"
#include "text/iso_time.h"

namespace kelvaro {

namespace {

constexpr const char* lineNames[] = {"phase1", "phase2", "phase3", "sum"};

// The local time an ISO 8601 time with its offset names, with that offset.
std::optional<LocalTime> timeOf(std::string_view text) {
    const auto local = parseLocalTime(text.substr(0, 19));
    const auto moment = parseIsoMoment(text);
    if (!local || !moment || text.size() == 19) {
        return std::nullopt;
    }
    LocalTime time = *local;
    time.utcOffsetMinutes = static_cast<int>((unixSeconds(*local) - *moment) / 60);
    return time;
}

struct JsonLine {
    std::string time;
    std::size_t line = 0;
    Phase record;
};

JsonLine parseLine(const std::string& text) {
    const auto json = nlohmann::ordered_json::parse(text);
    if (!json.is_object() || !json.contains("time") || !json["time"].is_string() ||
        !json.contains("line") || !json["line"].is_string() || !json.contains("record")) {
        throw FormatError("it is no line of record --jsonl (time, line and record)");
    }
    JsonLine line;
    line.time = json["time"].get<std::string>();
    const std::string name = json["line"].get<std::string>();
    line.line = static_cast<std::size_t>(
        std::find(std::begin(lineNames), std::end(lineNames), name) - std::begin(lineNames));
    if (line.line == std::size(lineNames)) {
        throw FormatError("the line \"" + name + "\" is not phase1, phase2, phase3 or sum");
    }
    try {
        line.record = Phase::fromJson(json["record"]);
    } catch (const std::exception& e) {
        throw FormatError(std::string("its record: ") + e.what());
    }
    return line;
}

}  // namespace

void readJsonLines(
    std::istream& in,
    const std::function<void(const FrameRecords&, const LocalTime&, FileLines)>& take,
    UnreadableLines& unreadable) {
    FrameRecords records{};
    std::string time;
    std::size_t lines = 0;  // of the frame under way
    std::uint64_t firstLine = 0;
    const auto leaveUnfinished = [&] {
        if (lines > 0) {
            unreadable.add(firstLine, lines,
                           lineText(firstLine) + ": a frame without its sum line");
        }
        lines = 0;
    };
    std::streambuf& bytes = *in.rdbuf();
    std::string text;
    bool tooLong = false;
    for (std::uint64_t number = 1; nextRecordingLine(bytes, text, tooLong); ++number) {
        JsonLine line;
        try {
            if (tooLong) {
                throw FormatError("it is longer than a line of a frame can be");
            }
            line = parseLine(text);
        } catch (const std::exception& e) {  // nlohmann's parse error, or FormatError
            leaveUnfinished();
            unreadable.add(number, 1, lineText(number) + ": " + e.what());
            continue;
        }
        if (line.line != lines || (lines > 0 && line.time != time)) {
            leaveUnfinished();
        }
        if (line.line != lines) {  // not the next line of a frame: the frame's start is lost
            unreadable.add(number, 1, lineText(number) + ": a frame without its first lines");
            continue;
        }
        if (lines == 0) {
            time = line.time;
            firstLine = number;
        }
        records[lines++] = std::move(line.record);
        if (lines < records.size()) {
            continue;
        }
        lines = 0;
        if (const auto at = timeOf(time)) {
            take(records, *at, {firstLine - 1, records.size()});
        } else {
            unreadable.add(firstLine, records.size(),
                           lineText(firstLine) + ": the time \"" + time + "\" is no ISO 8601 time");
        }
    }
    leaveUnfinished();
}

}  // namespace kelvaro
