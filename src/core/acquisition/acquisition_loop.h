// One poll of the serial port: take what is waiting, find the whole frames in it, trace and
// decode them into the history, and carry a frame that the read cut off to the next poll.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "acquisition/frame_parser.h"
#include "acquisition/rejected_bytes.h"
#include "acquisition/trace.h"
#include "classes/phases.h"
#include "classes/serialport_selected.h"
#include "errors.h"
#include "serial/poll_port.h"
#include "text/local_time.h"

namespace kelvaro {

// Which whole frames of a read are taken: the window shows the newest values, so it takes the
// newest frame only; a recorder keeps every one.
enum class FramesTaken { newest, every };

// Told of each frame as it is stored, with the time of the poll that read it.
class FrameListener {
  public:
    virtual ~FrameListener() = default;
    virtual void frameStored(const FrameRecords& records, const LocalTime& pollTime) = 0;
};

// What one poll did.
struct PollOutcome {
    LocalTime time;  // when the bytes were read; meaningful only when some were
    std::size_t bytesRead = 0;
    std::size_t framesStored = 0;
    // The frames that were taken but could not be decoded exactly, in the order they came:
    // traced when ASCII, never stored.
    std::vector<FormatError> malformed;

    void reset() {
        bytesRead = 0;
        framesStored = 0;
        malformed.clear();
    }
};

class AcquisitionLoop {
  public:
    // The longest cut-off frame start kept for the next poll; a device frame is under 300 bytes.
    static constexpr std::size_t maxCarry = 4096;

    AcquisitionLoop(Phases& phases, TraceSink& trace, const Clock& clock,
                    FramesTaken taken = FramesTaken::newest)
        : phases_(phases), trace_(trace), clock_(clock), taken_(taken) {}

    // One poll of the port; no port (not connected) means no serial call at all. Throws
    // SerialPortError when the read fails (the frame buffer and the carry keep their content).
    // A malformed frame is no failure of the poll: it is in lastPoll().
    void readingDataFromComPort(PollPort* connectedPort);

    // The same on the chosen port while it is connected; a port connected since the last poll
    // begins a new stream, so nothing carried from an earlier one is joined to it.
    void readingDataFromComPort(const SerialportSelected& selected);

    // Forgets the cut-off frame start carried from the last poll: the next read begins a new
    // stream of bytes (a port connected again, another capture).
    void dropCarry() { pending_.clear(); }

    void setListener(FrameListener* listener) { listener_ = listener; }

    // The newest whole frame found, from its "A" to its last line feed; the Debug screen watches
    // this very list.
    const std::vector<std::uint8_t>& trameBuffer() const { return trameBuffer_; }
    const std::vector<std::uint8_t>& carry() const { return pending_; }
    std::int64_t bytesWaiting() const { return bytesWaiting_; }
    const PollOutcome& lastPoll() const { return lastPoll_; }
    // How many frames the polls have stored whole.
    std::uint64_t framesStored() const { return framesStored_; }
    const RejectedBytes& rejected() const { return rejected_; }

  private:
    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    void readAfterCarry(PollPort& port, int waiting);
    void findWholeFrames(std::size_t newestStart, std::size_t newestEnd);
    void rejectGapsBetweenFrames(std::size_t carryStart, const LocalTime& now);
    void take(Span frame, const LocalTime& now);
    std::size_t carryStart(std::ptrdiff_t cutOff) const;

    Phases& phases_;
    TraceSink& trace_;
    const Clock& clock_;
    FramesTaken taken_;
    FrameListener* listener_ = nullptr;
    std::int64_t bytesWaiting_ = 0;
    std::uint64_t connectionsSeen_ = 0;
    std::uint64_t framesStored_ = 0;
    PollOutcome lastPoll_;
    RejectedBytes rejected_;
    // Between polls, the carried frame start; during a poll, that and the bytes read after it.
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> trameBuffer_;
    // The whole frames of the poll, newest first.
    std::vector<Span> frames_;
    FrameRecords records_;  // the frame being decoded
};

}  // namespace kelvaro
