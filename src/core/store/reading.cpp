/*
 * Turns a decoded frame into the flat array of whole-number steps that the store keeps, and
 * converts steps back to units. storedReadingOf visits each line, decides from its wiring mode
 * which columns exist, and writes the others as empty optionals, so that a missing value never
 * looks like a zero.
 */
#include "store/reading.h"

#include <cmath>

namespace kelvaro {

std::optional<std::size_t> readingColumnNamed(std::string_view name) {
    for (std::size_t column = 0; column < readingColumns; ++column) {
        if (readingColumnsInfo[column].name == name) {
            return column;
        }
    }
    return std::nullopt;
}

double inUnit(std::int64_t steps, std::size_t column) {
    return static_cast<double>(steps) / stepsPerUnit(column);
}

namespace {

// The decoder keeps one decimal exactly as sent: 230.8 is 2308 tenths, never 2307.
std::int64_t tenths(double value) {
    return std::llround(value * 10.0);
}

}  // namespace

StoredReading storedReadingOf(const FrameRecords& records, const LocalTime& pollTime) {
    StoredReading reading;
    reading.time = unixSeconds(pollTime);
    reading.utcOffsetMinutes = pollTime.utcOffsetMinutes;
    // The first record's mode stands for the whole reading, with '?' when it is empty; the delta
    // test below looks at each line's own mode.
    reading.wiring = records[0].mode.empty() ? '?' : records[0].mode.front();
    for (std::size_t line = 0; line < readingLines; ++line) {
        const Phase& phase = records[line];
        const bool delta = phase.mode == "D";
        const bool powers = !(delta && line == 1);
        auto set = [&](std::size_t column, std::optional<std::int64_t> value) {
            reading.values[seriesIndex({line, column})] = value;
        };
        set(0, tenths(phase.voltage));
        set(1, tenths(phase.current));
        set(2, phase.angle);
        set(3, delta ? std::optional(tenths(phase.deltaVoltage)) : std::nullopt);
        set(4, delta ? std::optional(phase.deltaAngle) : std::nullopt);
        // The order must match columns 5 to 10 of readingColumnsInfo, since the loop places them
        // by position alone.
        const std::int64_t measured[] = {phase.activePowerInst, phase.reactivePowerInst,
                                         phase.activePowerAv,   phase.reactivePowerAv,
                                         phase.activeEnergy,    phase.reactiveEnergy};
        for (std::size_t i = 0; i < 6; ++i) {
            set(5 + i, powers ? std::optional(measured[i]) : std::nullopt);
        }
        set(11, phase.timingSec);
    }
    return reading;
}

}  // namespace kelvaro
