/*
 * Reads recorded JSON lines back into frames. Each line is parsed into its time, place and record
 * and handed to FrameGathering; once four lines make a frame, its time is read and checkedRecords
 * tests its values, and only then does the caller's take receive it. A line or frame that fails is
 * counted in unreadable with its reason, and reading goes on with the next line.
 */
#include "recordings/json_lines_reader.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "errors.h"
#include "recordings/frame_gathering.h"
#include "recordings/frame_rules.h"
#include "text/iso_time.h"

namespace kelvaro {

namespace {

// The local time an ISO 8601 time with its offset names, with that offset.
std::optional<LocalTime> timeOf(std::string_view text) {
    // The first 19 characters are the date and time without an offset, as "2024-05-01T12:00:00". A
    // text of just that length names no offset and is refused.
    const auto local = parseLocalTime(text.substr(0, 19));
    const auto moment = parseIsoMoment(text);
    if (!local || !moment || text.size() == 19) {
        return std::nullopt;
    }
    LocalTime time = *local;
    // The local time counted as if it were UTC, less the true moment, is the offset:
    // 12:00:00+02:00 is 10:00 UTC, so 7200 s give 120 minutes.
    time.utcOffsetMinutes = static_cast<int>((unixSeconds(*local) - *moment) / 60);
    return time;
}

struct JsonLine {
    std::string time;
    std::size_t line = 0;
    Phase record;
};

// The JSON of the line; a key given twice in one object is damage, the writer never gives one.
nlohmann::ordered_json parsedJson(const std::string& text) {
    // One set of keys for each object still open, the innermost last, so the same key in an outer
    // and an inner object is no repeat.
    std::vector<std::set<std::string>> keys;
    std::optional<std::string> twice;
    const auto note = [&](int, nlohmann::ordered_json::parse_event_t event,
                          nlohmann::ordered_json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        if (event == Event::object_start) {
            keys.emplace_back();
        } else if (event == Event::object_end && !keys.empty()) {
            keys.pop_back();
        } else if (event == Event::key && !keys.empty() &&
                   !keys.back().insert(parsed.get<std::string>()).second && !twice) {
            twice = parsed.get<std::string>();
        }
        // False would make the parser drop the value; this callback only watches.
        return true;
    };
    auto json = nlohmann::ordered_json::parse(text, note);
    if (twice) {
        throw FormatError("the key \"" + *twice + "\" is given twice");
    }
    return json;
}

JsonLine parseLine(const std::string& text) {
    const auto json = parsedJson(text);
    if (!json.is_object() || !json.contains("time") || !json["time"].is_string() ||
        !json.contains("line") || !json["line"].is_string() || !json.contains("record")) {
        throw FormatError("it is no line of record --jsonl (time, line and record)");
    }
    JsonLine line;
    line.time = json["time"].get<std::string>();
    const std::string name = json["line"].get<std::string>();
    line.line =
        static_cast<std::size_t>(std::find(readingLineNames.begin(), readingLineNames.end(), name) -
                                 readingLineNames.begin());
    // find gives the end for an unknown name, which makes the index equal to the size; it must not
    // reach FrameGathering, which uses the place as an index.
    if (line.line == readingLineNames.size()) {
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
    std::streambuf& in,
    const std::function<void(const FrameRecords&, const LocalTime&, FileLines)>& take,
    UnreadableLines& unreadable) {
    FrameGathering<Phase> frame(unreadable, "line");
    RecordingLines lines(in);
    while (lines.next()) {
        JsonLine line;
        try {
            if (const auto fault = lines.fault()) {
                frame.refuse(lines.number(), *fault);
                continue;
            }
            line = parseLine(lines.text());
        } catch (const std::exception& e) {  // nlohmann's parse error, or FormatError
            frame.refuse(lines.number(), lineText(lines.number()) + ": " + e.what());
            continue;
        }
        if (!frame.take(lines.number(), line.line, line.time, std::move(line.record))) {
            continue;
        }
        const auto at = timeOf(frame.time());
        if (!at) {
            // take has already closed this frame, so the next line starts a new one.
            frame.lose(lineText(frame.firstLine()) + ": the time \"" + frame.time() +
                       "\" is no ISO 8601 time");
            continue;
        }
        FrameRecords records;
        try {
            records = checkedRecords(frame.frame());
        } catch (const FormatError& e) {
            frame.lose(fileLineReason(e, frame.firstLine()));
            continue;
        }
        take(records, *at, {frame.firstLine() - 1, readingLines});
    }
    // Without this, a file that ends within a frame would lose those lines uncounted.
    frame.finish();
}

}  // namespace kelvaro
