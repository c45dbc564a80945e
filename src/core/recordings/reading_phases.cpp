#include "recordings/reading_phases.h"

#include <algorithm>

namespace kelvaro {

namespace {

double inTenths(const std::optional<std::int64_t>& value) {
    return static_cast<double>(value.value_or(0)) / 10.0;
}

}  // namespace

// The decoder keeps one decimal, so tenths / 10 is the very number it made. What a line does not
// carry (the line values in star wiring, the powers of the second delta line) it sets to 0.
FrameRecords recordsOfReading(const StoredReading& reading) {
    FrameRecords records;
    for (std::size_t line = 0; line < readingLines; ++line) {
        const auto value = [&](std::size_t column) {
            return reading.values[seriesIndex({line, column})];
        };
        Phase& phase = records[line];
        phase.mode = std::string(1, reading.wiring);
        phase.voltage = inTenths(value(0));
        phase.current = inTenths(value(1));
        phase.angle = value(2).value_or(0);
        phase.deltaVoltage = inTenths(value(3));
        phase.deltaAngle = value(4).value_or(0);
        phase.activePowerInst = value(5).value_or(0);
        phase.reactivePowerInst = value(6).value_or(0);
        phase.activePowerAv = value(7).value_or(0);
        phase.reactivePowerAv = value(8).value_or(0);
        phase.activeEnergy = value(9).value_or(0);
        phase.reactiveEnergy = value(10).value_or(0);
        phase.timingSec = value(11).value_or(0);
    }
    return records;
}

Phases phasesEndingAt(const ReadingsStore& store, std::uint64_t index) {
    if (index >= store.size()) {
        throw std::out_of_range("no reading " + std::to_string(index) + " in the recording");
    }
    Phases phases;
    const std::uint64_t first = index - std::min<std::uint64_t>(index, Phases::maxLastIndex);
    for (std::uint64_t at = first; at <= index; ++at) {
        const StoredReading reading = store.at(at);
        saveFrame(phases, recordsOfReading(reading),
                  localTimeAtOffset(reading.time, reading.utcOffsetMinutes));
    }
    return phases;
}

}  // namespace kelvaro
