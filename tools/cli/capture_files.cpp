#include "capture_files.h"

#include "capture_port.h"
#include "errors.h"
#include "recordings/reading_phases.h"
#include "recordings/recording_readings.h"
#include "text/utf8_path.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelvaro::cli {

namespace {

// A capture is one read of a port, far below this; a larger file is no capture (/dev/zero, a
// disk image) and would only fill the memory.
constexpr std::size_t largestCapture = std::size_t{64} << 20;

std::vector<std::uint8_t> readAll(const std::string& name, std::istream& stream) {
    std::vector<std::uint8_t> bytes;
    std::istreambuf_iterator<char> next(stream);
    for (const std::istreambuf_iterator<char> end; next != end; ++next) {
        if (bytes.size() == largestCapture) {
            throw std::length_error(name +
                                    " holds more than 64 MiB: a capture is one read of "
                                    "the port");
        }
        bytes.push_back(static_cast<std::uint8_t>(*next));
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> readCapture(const std::string& name, std::istream& in) {
    if (name == "-") {
        return readAll("standard input", in);
    }
    std::ifstream file(pathFromUtf8(name), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + name);
    }
    try {
        auto bytes = readAll(name, file);
        if (!file.bad()) {
            return bytes;
        }
    } catch (const std::length_error&) {
        throw;
    } catch (const std::exception&) {
        // A folder opens but fails at the first read.
    }
    throw std::runtime_error("cannot read " + name);
}

namespace {

// A recording of this tool is no read of a port: polled, it would make an empty history that
// looks like a device that sent nothing. On standard input it cannot be told before it is read.
void refuseRecording(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                                std::min(bytes.size(), recordingHeadBytes));
    std::optional<RecordingKind> kind;
    try {
        kind = recordingKindOf(head, name);
    } catch (const RecordingError&) {
        return;  // a capture
    }
    std::string message = name == "-" ? "standard input" : name;
    message += " is ";
    message += recordingKindName(*kind);
    message += " of this tool, not captured reads of a port: give it as a file, alone";
    throw std::runtime_error(message);
}

bool isRecording(const std::string& name) {
    if (name == "-") {
        return false;
    }
    try {
        recordingKindOf(pathFromUtf8(name));
        return true;
    } catch (const RecordingError&) {
        return false;  // a capture, or a file that cannot be read: said when it is read
    }
}

// The history the screens had at the recording's last reading.
CapturedPolls historyOfRecording(const std::string& name) {
    CapturedPolls polls;
    polls.errors = nlohmann::ordered_json::array();
    const RecordingContent content =
        readRecording(pathFromUtf8(name), [&](const StoredReading& reading) {
            saveFrame(polls.phases, recordsOfReading(reading),
                      localTimeAtOffset(reading.time, reading.utcOffsetMinutes));
        });
    if (content.readings == 0) {
        throw std::runtime_error(
            name + " holds no frame: " +
            (content.unreadable.count == 0 ? "it holds none" : content.unreadable.summary()));
    }
    if (content.unreadable.count > 0) {
        polls.unreadable = content.unreadable.summary();
    }
    return polls;
}

}  // namespace

CapturedPolls pollCaptureFiles(const std::vector<std::string>& names, std::istream& in,
                               const std::optional<LocalTime>& time, const Clock& clock) {
    for (const auto& name : names) {
        if (isRecording(name)) {
            if (names.size() > 1) {
                throw std::runtime_error(name +
                                         " is a recording of this tool: it is read alone, not "
                                         "with other files");
            }
            return historyOfRecording(name);
        }
    }
    std::vector<std::vector<std::uint8_t>> reads;
    for (const auto& name : names) {
        reads.push_back(readCapture(name, in));
        refuseRecording(name, reads.back());
    }
    const FixedClock fixed(time.value_or(LocalTime{}));
    CapturedPolls polls;
    AcquisitionLoop loop(polls.phases, polls.trace,
                         time ? static_cast<const Clock&>(fixed) : clock);
    CapturePort port;
    polls.errors = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < reads.size(); ++i) {
        port.deliver(std::move(reads[i]));
        loop.readingDataFromComPort(&port);
        for (const FormatError& e : loop.lastPoll().malformed) {
            polls.errors.push_back({{"poll", i + 1}, {"message", e.what()}});
        }
    }
    polls.trameBuffer = loop.trameBuffer();
    return polls;
}

}  // namespace kelvaro::cli
