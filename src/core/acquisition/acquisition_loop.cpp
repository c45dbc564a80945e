#include "acquisition/acquisition_loop.h"

#include <algorithm>
#include <span>

#include "acquisition/frame_boundary.h"
#include "acquisition/frame_parser.h"

namespace kelvaro {

void AcquisitionLoop::readingDataFromComPort(const SerialportSelected& selected) {
    if (selected.connections != connectionsSeen_) {
        connectionsSeen_ = selected.connections;
        dropCarry();
    }
    readingDataFromComPort(selected.connectedPort());
}

void AcquisitionLoop::readingDataFromComPort(PollPort* connectedPort) {
    if (connectedPort == nullptr) {
        return;
    }
    const int waiting = connectedPort->inputWaiting();
    bytesWaiting_ = waiting;
    if (waiting <= 0) {
        return;
    }
    readAfterCarry(*connectedPort, waiting);

    const FrameStarts starts = findFrameStarts(pending_);
    const std::ptrdiff_t start = starts.complete;
    trameBuffer_.clear();
    if (start < 0) {
        keepCutOffFrame(starts.cutOff);
        return;
    }
    trameBuffer_.assign(pending_.begin() + start, pending_.end());
    keepFrameStartAfter(static_cast<std::size_t>(start));
    saveDataIntoTempoClass(trace_, trameBuffer_, stamp_.at(clock_.now()));
    saveThreePhasesData(phases_, trameBuffer_);
    ++framesStored_;
}

// The read lands right after the carried bytes, so that a read holding whole frames costs no
// copy to join them.
void AcquisitionLoop::readAfterCarry(PollPort& port, int waiting) {
    const std::size_t carried = pending_.size();
    pending_.resize(carried + static_cast<std::size_t>(waiting));
    try {
        const std::size_t count = port.nonblockingRead(
            std::span(pending_).subspan(carried, static_cast<std::size_t>(waiting)));
        pending_.resize(carried + std::min(count, static_cast<std::size_t>(waiting)));
    } catch (...) {
        pending_.resize(carried);
        throw;
    }
}

// No complete frame: the last "A" may begin one that the next reads complete.
void AcquisitionLoop::keepCutOffFrame(std::ptrdiff_t cutOff) {
    if (cutOff < 0 || pending_.size() - static_cast<std::size_t>(cutOff) > maxCarry) {
        pending_.clear();
        return;
    }
    pending_.erase(pending_.begin(), pending_.begin() + cutOff);
}

// What follows the frame's last line feed is carried when it is the start of the next frame.
void AcquisitionLoop::keepFrameStartAfter(std::size_t frameStart) {
    const auto frame = std::span(pending_).subspan(frameStart);
    const auto lastLineFeed = std::find(frame.rbegin(), frame.rend(), '\n');
    const std::size_t tail = static_cast<std::size_t>(lastLineFeed - frame.rbegin());
    if (lastLineFeed == frame.rend() || tail == 0 || tail > maxCarry ||
        pending_[pending_.size() - tail] != 'A') {
        pending_.clear();
        return;
    }
    pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(tail));
}

}  // namespace kelvaro
