// The newest bytes that a port delivered and that made no frame: noise between frames, a frame
// start that never ended, garbage from a wrong line speed. Only the newest few hundred are kept,
// so a month of noise costs no more memory than a second of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/local_time.h"

namespace kelvaro {

class RejectedBytes {
  public:
    static constexpr std::size_t kept = 256;

    RejectedBytes() { newest_.reserve(kept); }

    void add(std::span<const std::uint8_t> bytes, const LocalTime& at);

    // The newest of them, oldest first; at most `kept`.
    const std::vector<std::uint8_t>& newest() const { return newest_; }
    // When the newest of them came; none while nothing was rejected.
    const std::optional<LocalTime>& lastAt() const { return lastAt_; }
    std::uint64_t total() const { return total_; }

  private:
    std::vector<std::uint8_t> newest_;
    std::optional<LocalTime> lastAt_;
    std::uint64_t total_ = 0;
};

// What the Debug screen says of them under the trace: "Bytes that made no frame (1,234 in all,
// the newest at 2024-05-02 14.03.07): 7<ff><00>...", each byte that is no printable ASCII
// escaped (escapedDeviceBytes); empty while there were none.
std::string rejectedBytesText(const RejectedBytes& rejected);

// The same in rows of at most `columns` characters of a fixed font, at most `rows` of them:
// the heading broken at its spaces, then the bytes, an escape never split across two rows.
// When the bytes take more rows than are left, the oldest are left out and the first row of
// bytes begins with "…". Empty while there were none.
std::vector<std::string> rejectedBytesRows(const RejectedBytes& rejected, std::size_t columns,
                                           std::size_t rows);

// The button that opens the folded panel: "Show the 1,234 bytes that made no frame".
std::string rejectedFoldText(std::uint64_t total);

}  // namespace kelvaro
