/*
 * Simulates a three-phase meter and writes its readings as text frames. Each nextFrame() moves the
 * live phases one random step, updates averages and energy counters, adds up the sum line's totals
 * and then formats the four lines. The state is kept as phase values whatever the wiring; the
 * conversion to line-to-line voltages and angles for delta happens only while writing. One seeded
 * engine feeds all randomness, so adding, removing or reordering draws changes the frames that a
 * seed produces.
 */
#include "simulation/frame_generator.h"

#include <cmath>
#include <numbers>

namespace kelvaro::sim {

namespace {

constexpr double nominalVolts = 230.0;
constexpr double nominalAmperes[3] = {5.2, 4.8, 5.0};
constexpr double nominalAngles[3] = {25.0, 32.0, 28.0};  // an inductive load
// The device measures each line-to-line voltage against the current of its line; these are the
// offsets of that angle from the phase angle, line by line.
constexpr double deltaAngleOffsets[3] = {30.0, 90.0, -30.0};

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
long long whole(double value) {
    return std::llround(value);
}

// Callers pass values already scaled and rounded. At its nominal values phase A in star wiring
// starts "A,S,2300,52,25,1084,505", and the line ends with the window, 60.
std::string fields(char letter, char wiring, long long voltageTenths, long long currentTenths,
                   long long angle, long long p, long long q, long long pAv, long long qAv,
                   long long e, long long eq) {
    std::string line(1, letter);
    line += ',';
    line += wiring;
    for (long long value : {voltageTenths, currentTenths, angle, p, q, pAv, qAv, e, eq,
                            static_cast<long long>(FrameGenerator::windowSeconds)}) {
        line += ',';
        line += std::to_string(value);
    }
    return line + '\n';
}

// Degrees into -180..180, as the device writes them.
double signedDegrees(double degrees) {
    // An angle of 190 becomes -170.
    return std::remainder(degrees, 360.0);
}

}  // namespace

char wiringLetter(Wiring wiring) {
    switch (wiring) {
        case Wiring::delta:
            return 'D';
        case Wiring::mono:
            return 'M';
        default:
            return 'S';
    }
}

FrameGenerator::FrameGenerator(Wiring wiring, int periodMs, std::uint64_t seed)
    : wiring_(wiring), periodSeconds_(periodMs / 1000.0), random_(seed) {
    // A meter in service has counted for a while already.
    std::uniform_real_distribution<double> counted(1000.0, 50000.0);
    for (int i = 0; i < 3; ++i) {
        // In mono wiring only phase A is live; the others start at zero and stay there.
        const bool live = wiring_ != Wiring::mono || i == 0;
        PhaseState& phase = phases_[i];
        phase = {live ? nominalVolts : 0.0, live ? nominalAmperes[i] : 0.0,
                 live ? nominalAngles[i] : 0.0};
        const Powers now = powersOf(phase);
        // The averages start at the present power, so the first frames do not show a climb from
        // zero.
        phase.activeAv = now.active;
        phase.reactiveAv = now.reactive;
        phase.activeEnergyWh = live ? counted(random_) : 0.0;
        phase.reactiveEnergyVarh = phase.activeEnergyWh * 0.4;
    }
}

double FrameGenerator::noise(double spread) {
    // A new distribution for each call carries no spare value over, so the engine alone holds the
    // random state.
    return std::normal_distribution<double>(0.0, spread)(random_);
}

// A slow random walk pulled back towards the nominal value.
void FrameGenerator::step(PhaseState& phase, double nominalAmperes, double nominalAngle) {
    // A tenth of the gap is closed at each step: 250 V falls to 248 V before noise. The pull is
    // per frame, not per second, so a shorter period makes the values wander faster.
    phase.volts += 0.1 * (nominalVolts - phase.volts) + noise(0.4);
    phase.amperes += 0.1 * (nominalAmperes - phase.amperes) + noise(0.05);
    // A negative current would turn the sign of the powers and make the energy counters run
    // backwards.
    phase.amperes = std::max(phase.amperes, 0.0);
    phase.angleDeg += 0.1 * (nominalAngle - phase.angleDeg) + noise(0.5);
}

FrameGenerator::Powers FrameGenerator::powersOf(const PhaseState& phase) const {
    const double apparent = phase.volts * phase.amperes;
    const double radians = phase.angleDeg * std::numbers::pi / 180.0;
    return {apparent * std::cos(radians), apparent * std::sin(radians)};
}

std::string FrameGenerator::nextFrame() {
    // An exponential average stands in for the window: at a period of 1 s each frame moves it by
    // 1/60 of the difference. The cap keeps periods longer than the window from overshooting.
    const double weight = std::min(1.0, periodSeconds_ / windowSeconds);
    sum_ = PhaseState{};
    for (int i = 0; i < 3; ++i) {
        PhaseState& phase = phases_[i];
        // Stepping a dead phase would pull it towards the nominal voltage and bring it to life.
        if (wiring_ != Wiring::mono || i == 0) {
            step(phase, nominalAmperes[i], nominalAngles[i]);
        }
        const Powers now = powersOf(phase);
        phase.activeAv += weight * (now.active - phase.activeAv);
        phase.reactiveAv += weight * (now.reactive - phase.reactiveAv);
        // Watts times seconds over 3600 are watt-hours: 1084 W for 1 s adds about 0.3 Wh, so the
        // fraction must be kept here and rounded only in the written line.
        phase.activeEnergyWh += now.active * periodSeconds_ / 3600.0;
        phase.reactiveEnergyVarh += now.reactive * periodSeconds_ / 3600.0;
        sum_.amperes += phase.amperes;
        sum_.activeAv += phase.activeAv;
        sum_.reactiveAv += phase.reactiveAv;
        sum_.activeEnergyWh += phase.activeEnergyWh;
        sum_.reactiveEnergyVarh += phase.reactiveEnergyVarh;
    }
    // sumLine() reads the totals gathered above, so it is valid only after the loop.
    return phaseLine(0) + phaseLine(1) + phaseLine(2) + sumLine();
}

std::string FrameGenerator::phaseLine(int index) const {
    const PhaseState& phase = phases_[index];
    const Powers now = powersOf(phase);
    const char letter = static_cast<char>('A' + index);
    const char wiring = wiringLetter(wiring_);
    if (wiring_ != Wiring::delta) {
        return fields(letter, wiring, whole(phase.volts * 10), whole(phase.amperes * 10),
                      whole(signedDegrees(phase.angleDeg)), whole(now.active), whole(now.reactive),
                      whole(phase.activeAv), whole(phase.reactiveAv), whole(phase.activeEnergyWh),
                      whole(phase.reactiveEnergyVarh));
    }
    // At nominal values line A shows 230 V as 3984 tenths, and its angle of 25 as 55.
    const double lineVolts = phase.volts * std::numbers::sqrt3;
    const long long angle = whole(signedDegrees(phase.angleDeg + deltaAngleOffsets[index]));
    // The device drops the power and energy fields of the second line in delta wiring.
    if (index == 1) {
        return fields(letter, wiring, whole(lineVolts * 10), whole(phase.amperes * 10), angle, 0, 0,
                      0, 0, 0, 0);
    }
    return fields(letter, wiring, whole(lineVolts * 10), whole(phase.amperes * 10), angle,
                  whole(now.active), whole(now.reactive), whole(phase.activeAv),
                  whole(phase.reactiveAv), whole(phase.activeEnergyWh),
                  whole(phase.reactiveEnergyVarh));
}

std::string FrameGenerator::sumLine() const {
    double active = 0.0, reactive = 0.0, volts = 0.0;
    int live = 0;
    for (const PhaseState& phase : phases_) {
        const Powers now = powersOf(phase);
        active += now.active;
        reactive += now.reactive;
        // Dead phases are left out of the mean, so mono wiring shows about 230 V and not a third
        // of it.
        if (phase.volts > 0.0) {
            volts += phase.volts;
            ++live;
        }
    }
    volts = live ? volts / live : 0.0;
    if (wiring_ == Wiring::delta) {
        volts *= std::numbers::sqrt3;
    }
    double angle = std::atan2(reactive, active) * 180.0 / std::numbers::pi;
    // In delta wiring the sum line's angle is read like the third line's.
    if (wiring_ == Wiring::delta) {
        angle += deltaAngleOffsets[2];
    }
    // The totals include the second phase in delta wiring too, although its own line shows zeros,
    // so the printed lines do not add up to this one.
    return fields('T', wiringLetter(wiring_), whole(volts * 10), whole(sum_.amperes * 10),
                  whole(signedDegrees(angle)), whole(active), whole(reactive), whole(sum_.activeAv),
                  whole(sum_.reactiveAv), whole(sum_.activeEnergyWh),
                  whole(sum_.reactiveEnergyVarh));
}

}  // namespace kelvaro::sim
