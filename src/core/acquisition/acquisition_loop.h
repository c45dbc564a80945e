// One poll of the serial port: take what is waiting, keep the last complete frame, trace it and
// decode it into the history.
#pragma once

#include <cstdint>
#include <vector>

#include "acquisition/trace.h"
#include "classes/phases.h"
#include "classes/serialport_selected.h"
#include "classes/tempo_data.h"
#include "serial/poll_port.h"
#include "text/local_time.h"

namespace kelvaro {

class AcquisitionLoop {
  public:
    // The longest cut-off frame start kept for the next poll; a device frame is under 300 bytes.
    static constexpr std::size_t maxCarry = 4096;

    AcquisitionLoop(Phases& phases, TempoData& trace, const Clock& clock)
        : phases_(phases), trace_(trace), clock_(clock) {}

    // One poll of the port; no port (not connected) means no serial call at all. A frame that
    // the read cuts off is carried to the next poll and decoded whole there. Throws
    // SerialPortError when the read fails (the frame buffer keeps its content) and FormatError
    // when the frame is not ASCII (nothing traced or parsed) or holds a malformed line (the
    // trace is complete and the lines before it are stored).
    void readingDataFromComPort(PollPort* connectedPort);

    // The same on the chosen port while it is connected; a port connected since the last poll
    // begins a new stream, so nothing carried from an earlier one is joined to it.
    void readingDataFromComPort(const SerialportSelected& selected);

    // Forgets the cut-off frame start carried from the last poll: the next read begins a new
    // stream of bytes (a port connected again, another capture).
    void dropCarry() { pending_.clear(); }

    // The bytes of the last frame found, from its "A" to the end of the read; the Debug screen
    // watches this very list.
    const std::vector<std::uint8_t>& trameBuffer() const { return trameBuffer_; }
    const std::vector<std::uint8_t>& carry() const { return pending_; }
    std::int64_t bytesWaiting() const { return bytesWaiting_; }
    // How many frames the polls have stored whole.
    std::uint64_t framesStored() const { return framesStored_; }

  private:
    void readAfterCarry(PollPort& port, int waiting);
    void keepCutOffFrame(std::ptrdiff_t cutOff);
    void keepFrameStartAfter(std::size_t frameStart);

    Phases& phases_;
    TempoData& trace_;
    const Clock& clock_;
    TraceStamp stamp_;
    std::int64_t bytesWaiting_ = 0;
    std::uint64_t connectionsSeen_ = 0;
    std::uint64_t framesStored_ = 0;
    // Between polls, the carried frame start; during a poll, that and the bytes read after it.
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> trameBuffer_;
};

}  // namespace kelvaro
