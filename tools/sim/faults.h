// The faults a simulated device can be asked to make, each with its rate per frame.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::sim {

enum class Fault {
    garbage,         // random bytes between frames
    highByte,        // one byte above 127 in the frame
    badNumber,       // an empty field or a misplaced minus sign
    carriageReturn,  // "\r" before every line feed
    split,           // the frame written in two parts with a pause between
    burst,           // several frames written at once
};

struct FaultRate {
    Fault fault;
    double rate;  // probability per frame, 0 to 1
};

// "garbage=0.1,high-byte=0.05,..."; a name alone means a rate of 1. Throws std::invalid_argument
// with a message for an unknown name or a rate outside 0..1.
std::vector<FaultRate> parseFaults(std::string_view list);

std::string_view faultName(Fault fault);

// What happens to one frame.
struct FramePlan {
    std::vector<Fault> faults;
    std::string garbage;      // written before the frame
    std::string frame;        // the frame as written
    std::size_t splitAt = 0;  // where the pause goes, when split
    int burstFrames = 0;      // extra frames written right after it, when burst
};

class FaultInjector {
  public:
    FaultInjector(std::vector<FaultRate> rates, std::uint64_t seed);

    FramePlan plan(std::string frame);

  private:
    bool happens(double rate);
    std::size_t uniform(std::size_t count);
    void putHighByte(std::string& frame);
    void breakNumber(std::string& frame);

    std::vector<FaultRate> rates_;
    std::mt19937_64 random_;
};

}  // namespace kelvaro::sim
