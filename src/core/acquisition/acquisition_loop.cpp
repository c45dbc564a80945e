#include "acquisition/acquisition_loop.h"

#include <algorithm>

#include "acquisition/frame_boundary.h"
#include "acquisition/frame_parser.h"
#include "acquisition/trace.h"

namespace kelvaro {

void AcquisitionLoop::readingDataFromComPort(PollPort* connectedPort) {
    if (connectedPort == nullptr) {
        return;
    }
    const int waiting = connectedPort->inputWaiting();
    bytesWaiting_ = waiting;
    if (waiting <= 0) {
        return;
    }
    // Read into a spare buffer so that a failed read leaves the last one as it was.
    readBuffer_.assign(static_cast<std::size_t>(waiting), 0);
    const std::size_t count = connectedPort->nonblockingRead(readBuffer_);
    readBuffer_.resize(std::min(count, readBuffer_.size()));
    lastRead_.swap(readBuffer_);

    const std::ptrdiff_t start = checkForLastTrameStart(lastRead_);
    trameBuffer_.clear();
    if (start < 0) {
        return;
    }
    trameBuffer_.assign(lastRead_.begin() + start, lastRead_.end());
    saveDataIntoTempoClass(trace_, trameBuffer_, clock_.now());
    saveThreePhasesData(phases_, trameBuffer_);
}

}  // namespace kelvaro
