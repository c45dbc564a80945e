// What the acquisition is doing, as the window's app bar says it: not connected, receiving
// frames, silent, receiving bytes that make no frame, failing to read, or meeting malformed
// frames. The poll keeps it; the texts are made here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "classes/serialport_selected.h"
#include "text/local_time.h"

namespace kelvaro {

struct AcquisitionStatus {
    bool connected = false;
    std::string portName;
    ConnectMade made = ConnectMade::byUser;
    int baudRate = 0;
    // The steady time from which silence counts: the last stored frame, or the connect.
    std::int64_t quietSinceMs = 0;
    std::optional<LocalTime> lastFrame;      // the wall time of the last poll that stored a frame
    std::optional<std::string> readFailure;  // until the port reads again
    // Bytes read since the last stored frame (or the connect): what a wrong line speed gives.
    std::uint64_t bytesWithoutFrame = 0;
    // Malformed frames since the connect, and since the last stored frame.
    std::uint64_t malformedFrames = 0;
    std::uint64_t malformedWithoutFrame = 0;
    struct Malformed {
        LocalTime at;
        std::string message;
    };
    std::optional<Malformed> newestMalformed;

    void connectedTo(std::string name, int baud, std::int64_t nowMs,
                     ConnectMade how = ConnectMade::byUser);
    void disconnected();
    void bytesRead(std::uint64_t count);
    void frameStored(const LocalTime& at, std::int64_t nowMs);
    void readFailed(std::string reason);
    void readsAgain(std::int64_t nowMs);
    void malformedFrame(const LocalTime& at, std::string message);
};

// What the screens show is not live: not connected, not reading, no frame since the connect,
// or none for more than three periods and at least five seconds.
bool valuesStale(const AcquisitionStatus& status, std::int64_t nowMs, std::int64_t periodSeconds);

// "Not connected", "Connected to NAME · last frame 14:03:07" (with " · 2 malformed frames" when
// some were), "Connected to NAME at start (the port used last time) · last frame 14:03:07" when
// the window connected it by itself (until an unplug), "NAME: no frame for 12 s", "NAME: 2,314
// bytes in 12 s but no frame — is the line speed right? (115200 baud)", "NAME: 3 malformed frames
// and no good one for 12 s", "NAME: read failed (REASON), retrying… · last frame 14:03:07" (the
// time of the frames the screens still show, when there were some).
std::string statusText(const AcquisitionStatus& status, std::int64_t nowMs,
                       std::int64_t periodSeconds);

// What a screen with no reading yet says in its place, so that a new user knows what to do:
// "Not connected: choose a port on the Connection screen", "Connected to NAME: waiting for the
// first frame", "Connected to NAME: the first reading shows at the next poll".
inline constexpr const char* notConnectedNote =
    "Not connected: choose a port on the Connection screen";
std::string emptyScreenNote(const AcquisitionStatus& status);

// With a period of 10 s or more, a connected status also says when the next poll comes, so
// that a long period is not taken for a silent device: "… · next poll 14:05:00", and on
// another day than now's, with its date as the window writes dates: "… · next poll 2027-01-15
// 04:51:07".
inline constexpr std::int64_t nextPollShownFromSeconds = 10;
bool showsNextPoll(const AcquisitionStatus& status, std::int64_t periodSeconds);
std::string withNextPoll(std::string text, const AcquisitionStatus& status,
                         std::int64_t periodSeconds, const LocalTime& nextPoll,
                         const LocalTime& now);

// The malformed frames, for a user who wants to know what was wrong with them: "30 malformed
// frames since the connect", then "Newest malformed frame, at 14:03:09: line 2 has 13 fields,
// a frame line has 12"; empty when there was none since the connect.
std::string statusDetail(const AcquisitionStatus& status);

// While the screens are paused: "Paused · 12 frames since · " and the status.
std::string withPaused(std::string text, std::uint64_t framesSince);

// While the window records the readings: "… · recording NAME (1,204 rows)"; once a write
// failed: "… · recording stopped: REASON".
std::string withRecording(std::string text, const std::string& what);
// "… · 2 events": the excursions beyond the limits set, while there are limits.
std::string withEvents(std::string text, std::uint64_t events);
std::string withRecordingStopped(std::string text, const std::string& reason);

// When the trace is not kept (its journal cannot be made or written, as on a full disk), the
// status says so, "… · trace not kept", and its detail says why.
std::string withTraceNotKept(std::string text);
std::string withTraceNotKeptDetail(std::string detail, const std::string& reason);

}  // namespace kelvaro
