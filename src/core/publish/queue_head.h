// Where an outgoing queue's head stands, as its file "head" keeps it: the sequence number of the
// first entry not acknowledged, the segment it is in and its offset there, with the CRC-32C of
// that text ("1204 1024 38211 5b0e33c1"). The offset places the head exactly whatever damage the
// entries before it took. A head of the first form, the sequence number alone, is still read;
// any other text is damaged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvaro {

struct QueueHead {
    enum class Kind { missing, sequenceOnly, placed, damaged };
    Kind kind = Kind::missing;
    std::uint64_t sequence = 0;
    std::uint64_t segmentFirst = 0;  // with placed
    std::uint64_t offset = 0;        // with placed
};

std::string queueHeadText(std::uint64_t sequence, std::uint64_t segmentFirst, std::uint64_t offset);
QueueHead parseQueueHead(std::string_view text);
// Missing when there is no such file, damaged when it cannot be read.
QueueHead readQueueHead(const std::filesystem::path& file);

}  // namespace kelvaro
