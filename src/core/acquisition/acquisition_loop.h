// One poll of the serial port: take what is waiting, keep the last complete frame, trace it and
// decode it into the history.
#pragma once

#include <cstdint>
#include <vector>

#include "classes/phases.h"
#include "classes/tempo_data.h"
#include "serial/poll_port.h"
#include "text/local_time.h"

namespace kelvaro {

class AcquisitionLoop {
  public:
    AcquisitionLoop(Phases& phases, TempoData& trace, const Clock& clock)
        : phases_(phases), trace_(trace), clock_(clock) {}

    // One poll of the port; no port (not connected) means no serial call at all. Throws
    // SerialPortError when the read fails (the frame buffer keeps its content) and FormatError
    // when the frame is not ASCII (nothing traced or parsed) or holds a malformed number (the
    // trace is complete and the lines before it are stored).
    void readingDataFromComPort(PollPort* connectedPort);

    // The bytes of the last frame found, from its "A" to the end of the read; the Debug screen
    // watches this very list.
    const std::vector<std::uint8_t>& trameBuffer() const { return trameBuffer_; }
    const std::vector<std::uint8_t>& lastRead() const { return lastRead_; }
    std::int64_t bytesWaiting() const { return bytesWaiting_; }

  private:
    Phases& phases_;
    TempoData& trace_;
    const Clock& clock_;
    std::int64_t bytesWaiting_ = 0;
    std::vector<std::uint8_t> lastRead_;
    std::vector<std::uint8_t> readBuffer_;
    std::vector<std::uint8_t> trameBuffer_;
};

}  // namespace kelvaro
