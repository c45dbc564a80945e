#include "acquisition/acquisition_status.h"

#include <algorithm>
#include <cstdio>

#include "classes/serialport_selected.h"
#include "text/grouped_count.h"
#include "text/iso_time.h"

namespace kelvaro {

namespace {

constexpr std::int64_t shortestSilenceMs = 5000;
constexpr std::int64_t periodsOfSilence = 3;

// Three periods, but at least five seconds: a period of 1 s gives 5000 ms rather than 3000, and
// one of 10 s gives 30000 ms. The clamp comes before the multiplication, so a negative or huge
// period can neither shorten the limit below the floor nor overflow.
std::int64_t silenceLimitMs(std::int64_t periodSeconds) {
    const std::int64_t period =
        std::clamp<std::int64_t>(periodSeconds, 0, SerialportSelected::longestPeriodSeconds);
    return std::max(shortestSilenceMs, period * 1000 * periodsOfSilence);
}

// The comparison is strict: exactly at the limit the line does not yet count as silent.
bool silent(const AcquisitionStatus& status, std::int64_t nowMs, std::int64_t periodSeconds) {
    return nowMs - status.quietSinceMs > silenceLimitMs(periodSeconds);
}

// "2027-01-15", as the window writes a date beside a time elsewhere (the review's cursor, a span).
std::string dateText(const LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
    return text;
}

// Only a count of exactly 1 takes the singular; 0 takes the plural.
std::string counted(std::uint64_t count, const char* one, const char* many) {
    return groupedCount(count) + " " + (count == 1 ? one : many);
}

// Silence has three causes a user can act on: nothing arrives (cable, device off), bytes
// arrive that make no frame (a wrong line speed, another device), or frames arrive damaged.
std::string silenceText(const AcquisitionStatus& status, std::int64_t nowMs) {
    const std::string& name = status.portName;
    // Whole seconds, rounded down: 12,900 ms reads as "12 s".
    const std::string seconds = std::to_string((nowMs - status.quietSinceMs) / 1000) + " s";
    // Tested before the byte count, since both can be above zero at once and a malformed frame
    // tells more than bare bytes do.
    if (status.malformedWithoutFrame > 0) {
        return name + ": " +
               counted(status.malformedWithoutFrame, "malformed frame", "malformed frames") +
               " and no good one for " + seconds;
    }
    if (status.bytesWithoutFrame > 0) {
        return name + ": " + counted(status.bytesWithoutFrame, "byte", "bytes") + " in " + seconds +
               " but no frame — is the line speed right? (" + std::to_string(status.baudRate) +
               " baud)";
    }
    return name + ": no frame for " + seconds;
}

// Said for as long as the connection lasts: a user back at an unattended bench sees that the
// window connected by itself, and to which port.
std::string madeWords(ConnectMade made) {
    switch (made) {
        case ConnectMade::atStart:
            return " at start (the port used last time)";
        case ConnectMade::onArrival:
            return " as it came (the port used last time)";
        case ConnectMade::byUser:
            break;
    }
    return "";
}

}  // namespace

void AcquisitionStatus::connectedTo(std::string name, int baud, std::int64_t nowMs,
                                    ConnectMade how) {
    *this = AcquisitionStatus{};
    connected = true;
    portName = std::move(name);
    made = how;
    baudRate = baud;
    quietSinceMs = nowMs;
}

void AcquisitionStatus::disconnected() {
    *this = AcquisitionStatus{};
}

// Adds up until frameStored clears it. Bytes reported after the frame they belong to would
// therefore stay counted as bytes without a frame.
void AcquisitionStatus::bytesRead(std::uint64_t count) {
    bytesWithoutFrame += count;
}

void AcquisitionStatus::frameStored(const LocalTime& at, std::int64_t nowMs) {
    lastFrame = at;
    quietSinceMs = nowMs;
    // A stored frame proves that the port reads again, so the failure ends here even without a
    // call of readsAgain.
    readFailure.reset();
    bytesWithoutFrame = 0;
    // Only the count since the last good frame restarts; malformedFrames keeps the total of the
    // connection for statusText and statusDetail.
    malformedWithoutFrame = 0;
}

// Leaves quietSinceMs and the counts alone: the failure by itself makes the values stale and takes
// precedence in statusText.
void AcquisitionStatus::readFailed(std::string reason) {
    readFailure = std::move(reason);
}

// The frames before the failure are history: the status waits for the first frame again.
void AcquisitionStatus::readsAgain(std::int64_t nowMs) {
    readFailure.reset();
    made = ConnectMade::byUser;  // a port back after an unplug was not connected at the start
    lastFrame.reset();
    quietSinceMs = nowMs;
    bytesWithoutFrame = 0;
    malformedWithoutFrame = 0;
}

void AcquisitionStatus::malformedFrame(const LocalTime& at, std::string message) {
    ++malformedFrames;
    ++malformedWithoutFrame;
    newestMalformed = Malformed{at, std::move(message)};
}

bool valuesStale(const AcquisitionStatus& status, std::int64_t nowMs, std::int64_t periodSeconds) {
    // Without a last frame the values are stale at once, even while the silence limit is still
    // running.
    return !status.connected || status.readFailure || !status.lastFrame ||
           silent(status, nowMs, periodSeconds);
}

std::string statusText(const AcquisitionStatus& status, std::int64_t nowMs,
                       std::int64_t periodSeconds) {
    if (!status.connected) {
        return "Not connected";
    }
    const std::string& name = status.portName;
    if (status.readFailure) {
        // What the screens still show came then: an unplug does not make them newer or older.
        return name + ": read failed (" + *status.readFailure + "), retrying…" +
               (status.lastFrame ? " · last frame " + clockText(*status.lastFrame) : "");
    }
    if (silent(status, nowMs, periodSeconds)) {
        return silenceText(status, nowMs);
    }
    const std::string malformed =
        status.malformedFrames > 0
            ? " · " + counted(status.malformedFrames, "malformed frame", "malformed frames")
            : "";
    if (!status.lastFrame) {
        return "Connected to " + name + madeWords(status.made) + " · waiting for the first frame" +
               malformed;
    }
    return "Connected to " + name + madeWords(status.made) + " · last frame " +
           clockText(*status.lastFrame) + malformed;
}

std::string emptyScreenNote(const AcquisitionStatus& status) {
    if (!status.connected) {
        return notConnectedNote;
    }
    return "Connected to " + status.portName +
           (status.lastFrame ? ": the first reading shows at the next poll"
                             : ": waiting for the first frame");
}

bool showsNextPoll(const AcquisitionStatus& status, std::int64_t periodSeconds) {
    return status.connected && periodSeconds >= nextPollShownFromSeconds;
}

std::string withNextPoll(std::string text, const AcquisitionStatus& status,
                         std::int64_t periodSeconds, const LocalTime& nextPoll,
                         const LocalTime& now) {
    if (!showsNextPoll(status, periodSeconds)) {
        return text;
    }
    // A period runs up to weeks: a time alone would read as today's.
    const bool today =
        nextPoll.year == now.year && nextPoll.month == now.month && nextPoll.day == now.day;
    return text + " · next poll " + (today ? "" : dateText(nextPoll) + " ") + clockText(nextPoll);
}

std::string statusDetail(const AcquisitionStatus& status) {
    // malformedFrame sets the newest one and raises the total together, so the count below is at
    // least 1.
    if (!status.connected || !status.newestMalformed) {
        return "";
    }
    // The count stands for the whole connection, also once the line is good again.
    return counted(status.malformedFrames, "malformed frame", "malformed frames") +
           " since the connect\nNewest malformed frame, at " +
           clockText(status.newestMalformed->at) + ": " + status.newestMalformed->message;
}

std::string withPaused(std::string text, std::uint64_t framesSince) {
    return "Paused · " + groupedCount(framesSince) + (framesSince == 1 ? " frame" : " frames") +
           " since · " + text;
}

std::string withEvents(std::string text, std::uint64_t events) {
    return text + " · " + groupedCount(events) + (events == 1 ? " event" : " events");
}

std::string withRecording(std::string text, const std::string& what) {
    return text + " · recording " + what;
}

std::string withRecordingStopped(std::string text, const std::string& reason) {
    return text + " · recording stopped: " + reason;
}

std::string withTraceNotKept(std::string text) {
    return text + " · trace not kept";
}

std::string withTraceNotKeptDetail(std::string detail, const std::string& reason) {
    // The line break separates two details; an empty detail gets none, so the text never starts
    // with a blank line.
    if (!detail.empty()) {
        detail += "\n";
    }
    return detail + "The trace is not kept: " + reason +
           ". The screens go on; what was kept before stays.";
}

}  // namespace kelvaro
