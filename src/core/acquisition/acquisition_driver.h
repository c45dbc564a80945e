// The window's acquisition: poll the connected port at each tick of the period, drain it between
// the ticks, keep the status that the app bar shows, and reopen a port that stopped reading (an
// unplugged adapter) once a second until it reads again, as a user would by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "acquisition/acquisition_loop.h"
#include "acquisition/acquisition_status.h"
#include "classes/serialport_selected.h"
#include "serial/serial_backend.h"
#include "text/local_time.h"

namespace kelvaro {

class AcquisitionDriver {
  public:
    static constexpr std::int64_t reopenEveryMs = 1000;

    AcquisitionDriver(AcquisitionLoop& loop, SerialportSelected& selected, SerialBackend& backend,
                      const Clock& clock)
        : loop_(loop), selected_(selected), backend_(backend), clock_(clock) {}

    // How often a port at that line speed is drained (no port: 0): four times in the time its
    // buffer, about 4 KiB, takes to fill at that speed, which is 44 ms at 921,600 baud and
    // 355 ms at 115,200. Not more often than that, since each drain wakes the program.
    static int drainEveryMs(int baudRate);

    // Read failures and malformed frames end up in the status, not in an exception: the next
    // tick runs as usual and the app bar says what went wrong.
    void tick();
    // The same without the history: every frame waiting goes to the trace and the listener.
    void drain();

    const AcquisitionStatus& status() const { return status_; }

    // What to wait on for the next drain: the connected port's descriptor, none while no port
    // reads or its library cannot say (a timer paces the drains then).
    std::optional<int> readableDescriptor() const;

  private:
    void followConnection();
    void read(bool poll);
    void lose(std::string reason);
    void tryReopen();

    AcquisitionLoop& loop_;
    SerialportSelected& selected_;
    SerialBackend& backend_;
    const Clock& clock_;
    AcquisitionStatus status_;
    std::uint64_t connectionsSeen_ = 0;
    bool lost_ = false;
    std::int64_t lastReopenMs_ = 0;
};

}  // namespace kelvaro
