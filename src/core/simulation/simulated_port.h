// The port of a simulated meter, read in this process on every system: while it is open, each
// frame the meter writes waits whole as bytes, as a serial line delivers it, for the
// acquisition to read as it reads any port.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "serial/port.h"
#include "simulation/simulated_meter.h"

namespace kelvaro::sim {

class SimulatedPort : public Port {
  public:
    // The bytes not yet read are held as a UART's receive buffer holds them, and as many: the
    // 4 KiB that the acquisition paces its drains for, about sixteen frames. What comes while it
    // is full is lost as on a real line, the newest bytes first: a reader that fell that far
    // behind finds a frame cut short, which it counts as bytes that made no frame, never a gap
    // that looks whole. The frames that fall wholly on a full buffer are never made, so no
    // stretch of time, however long, costs more than one buffer's work.
    static constexpr std::size_t bufferBytes = 4096;

    SimulatedPort(std::shared_ptr<SimulatedMeter> meter, std::string name);
    SimulatedPort(const SimulatedPort&) = delete;
    SimulatedPort& operator=(const SimulatedPort&) = delete;
    ~SimulatedPort() override;

    std::string name() const override { return name_; }
    // The frames written before are gone, as they are for a reader that opens a line late.
    // Refused with the system's "busy" while another port holds the meter.
    void open() override;
    // Answers whether it was open; what waited is gone with it.
    bool close() override;
    // A line with no speed: any settings are taken, once the port is open.
    void configure(const LineSettings& settings) override;
    // A closed port answers as the library does: a negative count.
    int inputWaiting() override;
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override;
    SerialPortError failureOf(int result) const override;

  private:
    void takeWhatCame();
    SerialPortError notOpen() const;

    std::shared_ptr<SimulatedMeter> meter_;
    std::string name_;
    bool open_ = false;
    // The meter's frames since it was switched on that reached this port, or that fell on it
    // while it was closed or full.
    std::int64_t framesReached_ = 0;
    std::string waiting_;
};

}  // namespace kelvaro::sim
