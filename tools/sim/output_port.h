// Where the simulated device writes: a new pseudo-terminal, a real serial port, or standard
// output; and the pacing of the bytes at the line speed, as a UART sends them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "sim_options.h"

namespace kelvaro::sim {

class OutputPort {
  public:
    virtual ~OutputPort() = default;
    virtual int fd() const = 0;
    // What a reader opens; empty for standard output.
    virtual std::string path() const { return {}; }
    // Waits, up to a limit, until what was written has left (or been read).
    virtual void drain() {}
};

// Throws std::runtime_error with the reason when the output cannot be made.
std::unique_ptr<OutputPort> openOutput(const SimOptions& options, int baud);

// Writes bytes at the pace of a line of `baud` bits per second (ten bits a byte). Bytes that a
// full pseudo-terminal refuses are dropped, as a UART's are when nobody reads.
class PacedWriter {
  public:
    PacedWriter(int fd, int baud, const std::atomic<bool>& stop);

    // Returns the bytes actually written.
    std::string write(std::string_view bytes);

  private:
    int fd_;
    double secondsPerByte_;
    const std::atomic<bool>& stop_;
};

}  // namespace kelvaro::sim
