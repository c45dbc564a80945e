// Reading the serial port: take what is waiting, find the whole frames in it, trace and decode
// every one of them, and carry a frame that the read cut off to the next read. The port is
// drained often, whatever the period, since its buffer is small and drops what comes while it
// is full; the period paces only what enters the history that the screens show.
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

// Which frames enter the history: the window's screens show the newest reading of each poll; a
// recorder keeps every one. The trace and the listener get every whole frame either way.
enum class FramesTaken { newest, every };

// Told of each frame as it is decoded whole, with the time of the read that took it in.
class FrameListener {
  public:
    virtual ~FrameListener() = default;
    virtual void frameStored(const FrameRecords& records, const LocalTime& pollTime) = 0;
};

// Tells several listeners, in the order they were added.
class FrameListeners : public FrameListener {
  public:
    void add(FrameListener& listener) { listeners_.push_back(&listener); }
    void frameStored(const FrameRecords& records, const LocalTime& pollTime) override {
        for (FrameListener* listener : listeners_) {
            listener->frameStored(records, pollTime);
        }
    }

  private:
    std::vector<FrameListener*> listeners_;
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

    // One poll of the port: a drain, then the newest frame decoded since the last poll enters the
    // history and the frame buffer. No port (not connected) means no serial call at all. Throws
    // SerialPortError when the read fails (the frame buffer and the carry keep their content).
    // A malformed frame is no failure of the poll: it is in lastPoll().
    void readingDataFromComPort(PollPort* connectedPort);

    // The same on the chosen port while it is connected; a port connected since the last poll
    // begins a new stream, so nothing carried from an earlier one is joined to it.
    void readingDataFromComPort(const SerialportSelected& selected);

    // Reads what is waiting and takes in every whole frame of it (trace, listener), leaving the
    // history to the next poll. Throws as a poll; lastPoll() says what this read did.
    void drain(PollPort* connectedPort);
    void drain(const SerialportSelected& selected);
    // The poll's second half, for a tick that cannot read: the newest frame decoded since the
    // last poll enters the history.
    void takeNewestIntoHistory();

    // Forgets the cut-off frame start carried from the last poll: the next read begins a new
    // stream of bytes (a port connected again, another capture), which the trace is told of.
    void dropCarry() {
        pending_.clear();
        trace_.newStream();
    }

    void setListener(FrameListener* listener) { listener_ = listener; }

    // The newest whole frame found by the reads up to the last poll, from its "A" to its last
    // line feed; emptied by a poll when bytes came since the poll before but no frame.
    const std::vector<std::uint8_t>& trameBuffer() const { return trameBuffer_; }
    const std::vector<std::uint8_t>& carry() const { return pending_; }
    std::int64_t bytesWaiting() const { return bytesWaiting_; }
    const PollOutcome& lastPoll() const { return lastPoll_; }
    // How many frames the reads have decoded whole.
    std::uint64_t framesStored() const { return framesStored_; }
    const RejectedBytes& rejected() const { return rejected_; }

  private:
    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    void followConnection(const SerialportSelected& selected);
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
    // The whole frames of the read, newest first.
    std::vector<Span> frames_;
    FrameRecords records_;  // the frame being decoded
    // Since the last poll: the bytes read, the newest whole frame, and the newest decoded.
    std::size_t bytesSincePoll_ = 0;
    std::vector<std::uint8_t> newestFrame_;
    bool frameSincePoll_ = false;
    FrameRecords newestRecords_;
    LocalTime newestReadAt_;
    bool recordsSincePoll_ = false;
};

}  // namespace kelvaro
