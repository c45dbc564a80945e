// A simulated Kelvaro switched on: it writes a frame every period of a clock, whether a port
// listens or not, as the device does on its line. On a clock that a test drives, it writes only
// when the test moves time on.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/frame_generator.h"
#include "text/local_time.h"

namespace kelvaro::sim {

class SimulatedMeter {
  public:
    // kelvaro-sim's cadence and first seed.
    static constexpr int defaultPeriodMs = 1000;
    static constexpr std::uint64_t defaultSeed = 1;

    // Switched on now, on that clock, which must outlive it.
    SimulatedMeter(Wiring wiring, const Clock& clock, std::uint64_t seed = defaultSeed,
                   int periodMs = defaultPeriodMs);

    // How many frames it has written since it was switched on: the first at once, then one at
    // the end of each period.
    std::int64_t framesWritten() const;

    // The text of the next frame that reaches a reader. Only the frames a reader takes in are
    // made: the measurements move on by one period each.
    std::string nextFrame() { return generator_.nextFrame(); }

    Wiring wiring() const { return wiring_; }
    int periodMs() const { return periodMs_; }

    // Whether a port has it open; a second one is refused, as a line held by one program.
    bool held() const { return held_; }
    void hold() { held_ = true; }
    void release() { held_ = false; }

  private:
    Wiring wiring_;
    const Clock& clock_;
    int periodMs_;
    std::int64_t switchedOnMs_;
    FrameGenerator generator_;
    bool held_ = false;
};

}  // namespace kelvaro::sim
