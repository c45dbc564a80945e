// What the acquisition is doing, as the window's app bar says it: not connected, receiving
// frames, silent, failing to read, or meeting malformed frames. The poll keeps it; the texts
// are made here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "text/local_time.h"

namespace kelvaro {

struct AcquisitionStatus {
    bool connected = false;
    std::string portName;
    // The steady time from which silence counts: the last stored frame, or the connect.
    std::int64_t quietSinceMs = 0;
    std::optional<LocalTime> lastFrame;      // the wall time of the last poll that stored a frame
    std::optional<std::string> readFailure;  // until the port reads again
    struct Malformed {
        LocalTime at;
        std::string message;
    };
    std::optional<Malformed> malformed;  // until the next good frame

    void connectedTo(std::string name, std::int64_t nowMs);
    void disconnected();
    void frameStored(const LocalTime& at, std::int64_t nowMs);
    void readFailed(std::string reason);
    void readsAgain(std::int64_t nowMs);
    void malformedFrame(const LocalTime& at, std::string message);
};

// What the screens show is not live: not connected, not reading, no frame since the connect,
// or none for more than three periods and at least five seconds.
bool valuesStale(const AcquisitionStatus& status, std::int64_t nowMs, std::int64_t periodSeconds);

// "Not connected", "Connected to NAME · last frame 14:03:07", "NAME: no frame for 12 s",
// "NAME: read failed (REASON), retrying…", "NAME: malformed frame at 14:03:07 (MESSAGE)".
std::string statusText(const AcquisitionStatus& status, std::int64_t nowMs,
                       std::int64_t periodSeconds);

}  // namespace kelvaro
