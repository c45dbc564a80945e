// A port that delivers captured reads, one per poll.
#pragma once

#include <vector>

#include "serial/poll_port.h"

namespace kelvaro::cli {

class CapturePort : public PollPort {
  public:
    // Makes the next poll find these bytes waiting.
    void deliver(std::vector<std::uint8_t> bytes) { waiting_ = std::move(bytes); }

    int inputWaiting() override { return static_cast<int>(waiting_.size()); }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override;

  private:
    std::vector<std::uint8_t> waiting_;
};

}  // namespace kelvaro::cli
