#include "acquisition/acquisition_status.h"

#include <algorithm>

#include "classes/serialport_selected.h"

namespace kelvaro {

namespace {

constexpr std::int64_t shortestSilenceMs = 5000;
constexpr std::int64_t periodsOfSilence = 3;

std::string clockText(const LocalTime& t) {
    const auto two = [](int value) {
        return std::string{static_cast<char>('0' + value / 10 % 10),
                           static_cast<char>('0' + value % 10)};
    };
    return two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
}

std::int64_t silenceLimitMs(std::int64_t periodSeconds) {
    const std::int64_t period =
        std::clamp<std::int64_t>(periodSeconds, 0, SerialportSelected::longestPeriodSeconds);
    return std::max(shortestSilenceMs, period * 1000 * periodsOfSilence);
}

bool silent(const AcquisitionStatus& status, std::int64_t nowMs, std::int64_t periodSeconds) {
    return nowMs - status.quietSinceMs > silenceLimitMs(periodSeconds);
}

}  // namespace

void AcquisitionStatus::connectedTo(std::string name, std::int64_t nowMs) {
    *this = AcquisitionStatus{};
    connected = true;
    portName = std::move(name);
    quietSinceMs = nowMs;
}

void AcquisitionStatus::disconnected() {
    *this = AcquisitionStatus{};
}

void AcquisitionStatus::frameStored(const LocalTime& at, std::int64_t nowMs) {
    lastFrame = at;
    quietSinceMs = nowMs;
    readFailure.reset();
    malformed.reset();
}

void AcquisitionStatus::readFailed(std::string reason) {
    readFailure = std::move(reason);
}

// The frames before the failure are history: the status waits for the first frame again.
void AcquisitionStatus::readsAgain(std::int64_t nowMs) {
    readFailure.reset();
    lastFrame.reset();
    quietSinceMs = nowMs;
}

void AcquisitionStatus::malformedFrame(const LocalTime& at, std::string message) {
    malformed = Malformed{at, std::move(message)};
}

bool valuesStale(const AcquisitionStatus& status, std::int64_t nowMs, std::int64_t periodSeconds) {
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
        return name + ": read failed (" + *status.readFailure + "), retrying…";
    }
    if (status.malformed) {
        return name + ": malformed frame at " + clockText(status.malformed->at) + " (" +
               status.malformed->message + ")";
    }
    if (silent(status, nowMs, periodSeconds)) {
        return name + ": no frame for " + std::to_string((nowMs - status.quietSinceMs) / 1000) +
               " s";
    }
    if (!status.lastFrame) {
        return "Connected to " + name + " · waiting for the first frame";
    }
    return "Connected to " + name + " · last frame " + clockText(*status.lastFrame);
}

}  // namespace kelvaro
