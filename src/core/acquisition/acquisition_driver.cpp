#include "acquisition/acquisition_driver.h"

#include <algorithm>

#include "serial/serial_port_error.h"

namespace kelvaro {

namespace {

constexpr int portBufferBytes = 4096;
constexpr int drainsPerFill = 4;
constexpr int shortestDrainMs = 10;
constexpr int longestDrainMs = 250;

}  // namespace

int AcquisitionDriver::drainEveryMs(int baudRate) {
    if (baudRate <= 0) {
        return longestDrainMs;
    }
    const std::int64_t bytesPerSecond = std::max(1, baudRate / 10);  // 8N1: ten bits a byte
    const std::int64_t fillMs = std::int64_t{portBufferBytes} * 1000 / bytesPerSecond;
    return static_cast<int>(
        std::clamp<std::int64_t>(fillMs / drainsPerFill, shortestDrainMs, longestDrainMs));
}

std::optional<int> AcquisitionDriver::readableDescriptor() const {
    if (!selected_.isConnected || selected_.port == nullptr) {
        return std::nullopt;
    }
    return selected_.port->readableDescriptor();
}

// A tick that cannot read still hands the screens what the drains took in before: the frames
// that came just before an unplug or a disconnect are shown too.
void AcquisitionDriver::tick() {
    followConnection();
    if (selected_.isConnected && !lost_) {
        read(true);
        return;
    }
    if (selected_.isConnected) {
        tryReopen();
    }
    loop_.takeNewestIntoHistory();
}

void AcquisitionDriver::drain() {
    followConnection();
    if (!selected_.isConnected) {
        return;
    }
    if (lost_) {
        tryReopen();
    } else {
        read(false);
    }
}

// A connect made, or a port chosen or rescanned, on the Connection screen since the last tick.
void AcquisitionDriver::followConnection() {
    if (!selected_.isConnected) {
        if (status_.connected) {
            status_.disconnected();
        }
        lost_ = false;
        return;
    }
    if (selected_.connections != connectionsSeen_) {
        connectionsSeen_ = selected_.connections;
        lost_ = false;
        status_.connectedTo(selected_.port->name(), selected_.lineSettings.baudRate,
                            clock_.steadyMs(), selected_.lastConnect);
    }
}

void AcquisitionDriver::read(bool poll) {
    try {
        if (poll) {
            loop_.readingDataFromComPort(selected_);
        } else {
            loop_.drain(selected_);
        }
    } catch (const SerialPortError& e) {
        lose(e.what());
        return;
    }
    // The library reports an unplugged device through the count of bytes waiting.
    if (loop_.bytesWaiting() < 0) {
        lose(selected_.port->failureOf(static_cast<int>(loop_.bytesWaiting())).what());
        return;
    }
    const PollOutcome& outcome = loop_.lastPoll();
    if (outcome.bytesRead == 0) {
        return;
    }
    status_.bytesRead(outcome.bytesRead);
    for (const FormatError& e : outcome.malformed) {
        status_.malformedFrame(outcome.time, e.what());
    }
    if (outcome.framesStored > 0) {
        status_.frameStored(outcome.time, clock_.steadyMs());
    }
}

// The dead handle is closed at once, so that the device can come back under the same name.
void AcquisitionDriver::lose(std::string reason) {
    status_.readFailed(std::move(reason));
    selected_.port->close();
    lost_ = true;
    lastReopenMs_ = clock_.steadyMs();
}

void AcquisitionDriver::tryReopen() {
    const std::int64_t now = clock_.steadyMs();
    if (now - lastReopenMs_ < reopenEveryMs) {
        return;
    }
    lastReopenMs_ = now;
    try {
        selected_.port =
            openConfiguredPort(backend_, selected_.port->name(), selected_.lineSettings);
    } catch (const std::exception& e) {
        status_.readFailed(e.what());
        return;
    }
    lost_ = false;
    loop_.dropCarry();
    status_.readsAgain(now);
}

}  // namespace kelvaro
