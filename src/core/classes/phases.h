// The rolling history of decoded lines: one list per line position of a frame, newest last.
#pragma once

#include <cstdint>
#include <deque>

#include "classes/phase.h"

namespace kelvaro {

struct Phases {
    // lastIndex stops here, so each list holds at most 21 entries.
    static constexpr std::int64_t maxLastIndex = 20;

    std::deque<Phase> phase1;
    std::deque<Phase> phase2;
    std::deque<Phase> phase3;
    std::deque<Phase> sum;
    std::int64_t lastIndex = -1;  // index of the newest entry of phase1, -1 while it is empty
};

}  // namespace kelvaro
