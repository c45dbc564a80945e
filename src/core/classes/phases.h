// The rolling history of decoded lines: one list per line position of a frame, newest last.
#pragma once

#include <cstdint>
#include <optional>

#include "classes/phase.h"
#include "classes/ring_list.h"
#include "text/local_time.h"

namespace kelvaro {

// No list ever holds more than 21 entries: appending to a full one drops its oldest.
using PhaseList = RingList<Phase, 21>;

struct Phases {
    // lastIndex stops here, so each list holds at most 21 entries.
    static constexpr std::int64_t maxLastIndex = 20;

    PhaseList phase1;
    PhaseList phase2;
    PhaseList phase3;
    PhaseList sum;
    // When each entry of phase1 was read, in the same order; nothing for a frame stored without
    // its time (a capture file of reads).
    RingList<std::optional<LocalTime>, 21> times;
    std::int64_t lastIndex = -1;  // index of the newest entry of phase1, -1 while it is empty
};

}  // namespace kelvaro
