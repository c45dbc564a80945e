// What one poll needs of a serial port: how many bytes wait, and a read that does not wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro {

class PollPort {
  public:
    virtual ~PollPort() = default;

    // The count of bytes waiting; a negative count is the library's error code.
    virtual int inputWaiting() = 0;

    // Reads up to into.size() bytes without waiting and returns the count read.
    // Throws SerialPortError when the library reports a failure.
    virtual std::size_t nonblockingRead(std::span<std::uint8_t> into) = 0;
};

}  // namespace kelvaro
