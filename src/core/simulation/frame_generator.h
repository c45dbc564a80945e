// The measurements of a simulated Kelvaro and the frames it writes: four lines A, B, C, T of
// twelve comma-separated fields each, voltage and current in whole tenths, angles in whole
// degrees, powers and energies as integers.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace kelvaro::sim {

enum class Wiring { star, delta, mono };

class FrameGenerator {
  public:
    FrameGenerator(Wiring wiring, int periodMs, std::uint64_t seed);

    // Moves the measurements on by one period and writes the frame that the device sends.
    std::string nextFrame();

    // The averaging window written in every line, seconds.
    static constexpr int windowSeconds = 60;

  private:
    struct PhaseState {
        double volts;  // phase voltage
        double amperes;
        double angleDeg;  // of the current behind the phase voltage
        double activeAv = 0.0;
        double reactiveAv = 0.0;
        double activeEnergyWh = 0.0;
        double reactiveEnergyVarh = 0.0;
    };
    struct Powers {
        double active;
        double reactive;
    };

    void step(PhaseState& phase, double nominalAmperes, double nominalAngle);
    Powers powersOf(const PhaseState& phase) const;
    std::string phaseLine(int index) const;
    std::string sumLine() const;
    double noise(double spread);

    Wiring wiring_;
    double periodSeconds_;
    std::mt19937_64 random_;
    PhaseState phases_[3];
    PhaseState sum_{};
};

// The wiring letter written in the second field.
char wiringLetter(Wiring wiring);

}  // namespace kelvaro::sim
