#include "acquisition/acquisition_loop.h"

#include <algorithm>

#include "acquisition/frame_boundary.h"

namespace kelvaro {

void AcquisitionLoop::followConnection(const SerialportSelected& selected) {
    if (selected.connections != connectionsSeen_) {
        connectionsSeen_ = selected.connections;
        dropCarry();
    }
}

void AcquisitionLoop::readingDataFromComPort(const SerialportSelected& selected) {
    followConnection(selected);
    readingDataFromComPort(selected.connectedPort());
}

void AcquisitionLoop::drain(const SerialportSelected& selected) {
    followConnection(selected);
    drain(selected.connectedPort());
}

void AcquisitionLoop::readingDataFromComPort(PollPort* connectedPort) {
    try {
        drain(connectedPort);
    } catch (...) {
        takeNewestIntoHistory();  // what the drains took before the failure
        throw;
    }
    takeNewestIntoHistory();
}

void AcquisitionLoop::takeNewestIntoHistory() {
    if (recordsSincePoll_ && taken_ == FramesTaken::newest) {
        saveFrame(phases_, newestRecords_, newestReadAt_);
    }
    if (frameSincePoll_) {
        trameBuffer_.swap(newestFrame_);
    } else if (bytesSincePoll_ > 0) {
        trameBuffer_.clear();
    }
    bytesSincePoll_ = 0;
    frameSincePoll_ = false;
    recordsSincePoll_ = false;
}

void AcquisitionLoop::drain(PollPort* connectedPort) {
    lastPoll_.reset();
    if (connectedPort == nullptr) {
        return;
    }
    const int waiting = connectedPort->inputWaiting();
    bytesWaiting_ = waiting;
    if (waiting <= 0) {
        return;
    }
    const std::size_t carried = pending_.size();
    readAfterCarry(*connectedPort, waiting);
    lastPoll_.bytesRead = pending_.size() - carried;
    bytesSincePoll_ += lastPoll_.bytesRead;

    // One time for everything the read writes: the trace, the records, the rejected bytes, the
    // status.
    const LocalTime now = clock_.now();
    lastPoll_.time = now;
    const FrameStarts starts = findFrameStarts(pending_);
    const std::size_t carryFrom = carryStart(starts.cutOff);
    frames_.clear();
    if (starts.found()) {
        findWholeFrames(static_cast<std::size_t>(starts.complete), starts.completeEnd);
        const Span newest = frames_.front();
        newestFrame_.assign(pending_.begin() + static_cast<std::ptrdiff_t>(newest.begin),
                            pending_.begin() + static_cast<std::ptrdiff_t>(newest.end));
        frameSincePoll_ = true;
        for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
            take(*frame, now);
        }
    }
    rejectGapsBetweenFrames(carryFrom, now);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(carryFrom));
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

// The newest whole frame, then each whole frame before it by the same rule, newest first. The
// window needs them too: what lies between them is what made no frame.
void AcquisitionLoop::findWholeFrames(std::size_t newestStart, std::size_t newestEnd) {
    frames_.push_back({newestStart, newestEnd});
    std::size_t before = newestStart;
    while (before > 0) {
        const FrameStarts earlier = findFrameStarts(std::span(pending_).first(before));
        if (!earlier.found()) {
            break;
        }
        before = static_cast<std::size_t>(earlier.complete);
        frames_.push_back({before, earlier.completeEnd});
    }
}

// Where the carry begins: the cut-off frame start when it is short enough to be a frame's,
// otherwise the end of the bytes (nothing carried).
std::size_t AcquisitionLoop::carryStart(std::ptrdiff_t cutOff) const {
    if (cutOff < 0 || pending_.size() - static_cast<std::size_t>(cutOff) > maxCarry) {
        return pending_.size();
    }
    return static_cast<std::size_t>(cutOff);
}

void AcquisitionLoop::rejectGapsBetweenFrames(std::size_t carryFrom, const LocalTime& now) {
    std::size_t from = 0;
    const std::span<const std::uint8_t> bytes(pending_);
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        rejected_.add(bytes.subspan(from, frame->begin - from), now);
        from = frame->end;
    }
    rejected_.add(bytes.subspan(from, carryFrom - from), now);
}

// A frame is traced as it came, a byte above 127 included (so a user sees what was wrong with
// it), and stored only when all of it decodes.
void AcquisitionLoop::take(Span frame, const LocalTime& now) {
    const auto bytes =
        std::span<const std::uint8_t>(pending_).subspan(frame.begin, frame.end - frame.begin);
    try {
        saveDataIntoTempoClass(trace_, bytes, now);
        requireAscii(bytes);
        decodeFrame(bytes, records_);
        if (taken_ == FramesTaken::every) {
            saveFrame(phases_, records_, now);
        }
        newestRecords_ = records_;
        newestReadAt_ = now;
        recordsSincePoll_ = true;
        ++framesStored_;
        ++lastPoll_.framesStored;
        if (listener_ != nullptr) {
            listener_->frameStored(records_, now);
        }
    } catch (const FormatError& e) {
        lastPoll_.malformed.push_back(e);
    }
}

}  // namespace kelvaro
