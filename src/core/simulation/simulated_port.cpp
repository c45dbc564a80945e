/*
 * Serves a simulated meter's frames as the bytes of a serial port. Nothing is moved in the
 * background: inputWaiting and nonblockingRead first have takeWhatCame bring waiting_ up to the
 * meter's count of frames, then answer from it. open takes hold of the meter and close lets it go,
 * so the two must stay paired.
 */
#include "simulation/simulated_port.h"

#include <algorithm>

#include "serial/port_claim.h"
#include "serial/sp_api.h"

namespace kelvaro::sim {

SimulatedPort::SimulatedPort(std::shared_ptr<SimulatedMeter> meter, std::string name)
    : meter_(std::move(meter)), name_(std::move(name)) {}

// A port dropped while open would leave the meter held, and every later open refused.
SimulatedPort::~SimulatedPort() {
    close();
}

void SimulatedPort::open() {
    if (open_ || meter_->held()) {
        throw portHeldElsewhere();
    }
    meter_->hold();
    open_ = true;
    // Starting at the meter's present count makes takeWhatCame pass over the frames written
    // before.
    framesReached_ = meter_->framesWritten();
    waiting_.clear();
}

bool SimulatedPort::close() {
    if (!open_) {
        return false;
    }
    meter_->release();
    open_ = false;
    waiting_.clear();
    waiting_.shrink_to_fit();
    return true;
}

void SimulatedPort::configure(const LineSettings&) {
    if (!open_) {
        throw notOpen();
    }
}

int SimulatedPort::inputWaiting() {
    if (!open_) {
        return SP_ERR_ARG;
    }
    takeWhatCame();
    return static_cast<int>(waiting_.size());
}

std::size_t SimulatedPort::nonblockingRead(std::span<std::uint8_t> into) {
    if (!open_) {
        throw notOpen();
    }
    takeWhatCame();
    const std::size_t count = std::min(into.size(), waiting_.size());
    std::copy_n(waiting_.begin(), count, into.begin());
    waiting_.erase(0, count);
    return count;
}

SerialPortError SimulatedPort::failureOf(int result) const {
    return SerialPortError(name_ + " is not open", result);
}

SerialPortError SimulatedPort::notOpen() const {
    return failureOf(SP_ERR_ARG);
}

// Each frame comes whole, at the moment the meter writes it, up to what the buffer holds.
void SimulatedPort::takeWhatCame() {
    const std::int64_t written = meter_->framesWritten();
    for (; framesReached_ < written; ++framesReached_) {
        if (waiting_.size() >= bufferBytes) {
            // With 20 frames reached and 50 written, the count jumps to 50, so the 30 between are
            // not delivered once there is room.
            framesReached_ = written;
            return;
        }
        const std::string frame = meter_->nextFrame();
        // With 4,000 bytes waiting, a frame of 250 gives its first 96. The test above keeps the
        // subtraction from wrapping.
        waiting_.append(frame, 0, std::min(frame.size(), bufferBytes - waiting_.size()));
    }
}

}  // namespace kelvaro::sim
