/*
 * Counts the frames due from the clock time since switch-on, without making them.
 */
#include "simulation/simulated_meter.h"

#include <algorithm>

namespace kelvaro::sim {

SimulatedMeter::SimulatedMeter(Wiring wiring, const Clock& clock, std::uint64_t seed, int periodMs)
    : wiring_(wiring),
      clock_(clock),
      periodMs_(std::max(periodMs, 1)),
      switchedOnMs_(clock.steadyMs()),
      generator_(wiring, periodMs_, seed) {}

std::int64_t SimulatedMeter::framesWritten() const {
    const std::int64_t elapsed = std::max<std::int64_t>(clock_.steadyMs() - switchedOnMs_, 0);
    // With a period of 1000 ms, 2500 ms give 2 + 1 = 3 frames.
    return elapsed / periodMs_ + 1;
}

}  // namespace kelvaro::sim
