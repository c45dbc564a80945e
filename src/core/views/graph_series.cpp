/*
 * Turns one phase list of the history into what the charts draw: records paired with their reading
 * times, lower and upper bounds for four slots, tooltip texts and axis positions. Both bound
 * functions go through one template, which picks the list, collects rounded integers slot by slot
 * and hands them to a small function that takes the smallest or the largest. The displayed records
 * come from the same list lookup, so equal phase names give records and bounds of the same
 * readings. Nothing is kept between calls. Bounds need a list that holds records, so a caller
 * checks for that first.
 */
#include "views/graph_series.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "text/iso_time.h"
#include "text/number_text.h"
#include "views/image_captions.h"

namespace kelvaro {

namespace {

// Values beyond this are drawn clipped: the axis keeps to numbers a double holds exactly.
constexpr double largestBound = 9007199254740992.0;  // 2^53

// Halves round away from zero: 230.5 gives 231 and -0.5 gives -1. The clamp has to come before the
// cast, because converting a double outside the range of int64 is undefined. It also leaves room
// for the later minus 1 or plus 1 without overflow.
std::int64_t boundValue(double value) {
    return static_cast<std::int64_t>(std::clamp(std::round(value), -largestBound, largestBound));
}

// The integers a slot's bounds are taken from, one per record.
std::vector<std::int64_t> slotValues(const PhaseList& list, int slot, std::string_view voltageMode,
                                     std::string_view angleMode, std::string_view powerMode) {
    std::vector<std::int64_t> values;
    for (const Phase& p : list) {
        switch (slot) {
            case 0:
                values.push_back(boundValue(voltageMode == "V" ? p.voltage : p.deltaVoltage));
                break;
            case 1:
                values.push_back(boundValue(p.current));
                break;
            case 2:
                values.push_back(
                    boundValue(static_cast<double>(angleMode == "(I,V)" ? p.angle : p.deltaAngle)));
                break;
            // Slot 3, the power. Going through double costs nothing here: integers are exact in it
            // up to 2^53, where the clamp stops them anyway.
            default:
                values.push_back(boundValue(static_cast<double>(
                    powerMode == "Actif" ? p.activePowerInst : p.reactivePowerInst)));
                break;
        }
    }
    return values;
}

// Pick receives the values of one slot and returns its bound. It may dereference the smallest or
// largest element without a check, because an empty list has thrown before it is called.
template <typename Pick>
GraphBounds bounds(const Phases& history, std::string_view phaseName, std::string_view voltageMode,
                   std::string_view angleMode, std::string_view powerMode, Pick pick) {
    const PhaseList& list = phaseListNamed(history, phaseName);
    if (list.empty()) {
        throw std::invalid_argument("no record to bound in " + std::string(phaseName));
    }
    GraphBounds result{};
    for (int slot = 0; slot < 4; ++slot) {
        result[static_cast<std::size_t>(slot)] =
            pick(slotValues(list, slot, voltageMode, angleMode, powerMode));
    }
    return result;
}

}  // namespace

// Looks the key up by its exact spelling, first among the reals and then among the integers. The
// table that matches decides isReal, and with it how the value is written later.
ChartValue valueAt(const ChartRecord& record, std::string_view key) {
    const Phase& p = record.phase;
    const std::pair<std::string_view, double> reals[] = {
        {"voltage", p.voltage}, {"current", p.current}, {"deltaVoltage", p.deltaVoltage}};
    for (const auto& [name, value] : reals) {
        if (key == name) {
            return {value, true};
        }
    }
    const std::pair<std::string_view, std::int64_t> integers[] = {
        {"angle", p.angle},
        {"deltaAngle", p.deltaAngle},
        {"activePowerInst", p.activePowerInst},
        {"reactivePowerInst", p.reactivePowerInst},
        {"activePowerAv", p.activePowerAv},
        {"reactivePowerAv", p.reactivePowerAv},
        {"activeEnergy", p.activeEnergy},
        {"reactiveEnergy", p.reactiveEnergy},
        {"timingSec", p.timingSec}};
    for (const auto& [name, value] : integers) {
        if (key == name) {
            return {static_cast<double>(value), false};
        }
    }
    throw std::invalid_argument("no plotted value \"" + std::string(key) + "\"");
}

// The cast back selects the integer overload of numberText, so an integer 12 reads "12" while a
// real 230 reads "230.0".
std::string chartValueText(const ChartValue& value) {
    return value.isReal ? numberText(value.number)
                        : numberText(static_cast<std::int64_t>(value.number));
}

std::string chartTooltipText(const ChartRecord& record, std::string_view key) {
    const std::string when = record.readAt ? clockText(*record.readAt) : "reading " + record.cpt;
    const std::string unit = chartUnit(key);
    // The degree sign joins its number, as in "12°", while other units stand apart, as in "231.4
    // V". A key without a unit, such as "activeEnergy", gets no trailing space.
    const std::string gap = unit.empty() || unit == "°" ? "" : " ";
    return when + "\n" + chartValueText(valueAt(record, key)) + gap + unit;
}

// Leaves readAt empty, since a phase list carries no times; changeDataToDisplay fills it in.
std::vector<ChartRecord> saveDataIntoListOfMap(const PhaseList& phaseList) {
    std::vector<ChartRecord> records;
    records.reserve(phaseList.size());
    for (std::size_t i = 0; i < phaseList.size(); ++i) {
        records.push_back({phaseList[i], std::to_string(i), std::nullopt});
    }
    return records;
}

const PhaseList& phaseListNamed(const Phases& history, std::string_view phaseName) {
    if (phaseName == "Phase 1") {
        return history.phase1;
    }
    return phaseName == "Phase 2" ? history.phase2 : history.phase3;
}

// Each list and the times end with the newest reading.
std::vector<ChartRecord> changeDataToDisplay(const Phases& history, std::string_view phaseName) {
    std::vector<ChartRecord> records = saveDataIntoListOfMap(phaseListNamed(history, phaseName));
    const std::size_t times = history.times.size();
    // Records and times are matched from their ends: with 10 times and 3 records, the records take
    // times 7, 8 and 9. When there are fewer times than records the loop does not start, so no
    // record gets a wrong time and the unsigned subtraction cannot wrap.
    for (std::size_t i = 0; i < records.size() && records.size() <= times; ++i) {
        records[i].readAt = history.times[times - records.size() + i];
    }
    return records;
}

GraphBounds getMinForGraph(const Phases& history, std::string_view phaseName,
                           std::string_view voltageMode, std::string_view angleMode,
                           std::string_view powerMode) {
    // The margin of 1 here and in getMaxForGraph keeps the axis from collapsing on a constant
    // value: a list of 230 alone gives 229 to 231.
    return bounds(history, phaseName, voltageMode, angleMode, powerMode,
                  [](const std::vector<std::int64_t>& v) {
                      return *std::min_element(v.begin(), v.end()) - 1;
                  });
}

GraphBounds getMaxForGraph(const Phases& history, std::string_view phaseName,
                           std::string_view voltageMode, std::string_view angleMode,
                           std::string_view powerMode) {
    return bounds(history, phaseName, voltageMode, angleMode, powerMode,
                  [](const std::vector<std::int64_t>& v) {
                      return *std::max_element(v.begin(), v.end()) + 1;
                  });
}

std::vector<std::size_t> labelledPositions(std::size_t count) {
    constexpr std::size_t wanted = 5;
    std::vector<std::size_t> positions;
    // The step rounds up so that at most five positions result, and half of the remainder goes
    // before the first one to centre them. For 12 records the step is 16 / 5 = 3 and the first is
    // (11 mod 3) / 2 = 1, giving 1, 4, 7 and 10. A count of 0 gives an empty list.
    const std::size_t step = count <= wanted ? 1 : (count + wanted - 1) / wanted;
    const std::size_t first = count <= wanted ? 0 : ((count - 1) % step) / 2;
    for (std::size_t i = first; i < count; i += step) {
        positions.push_back(i);
    }
    return positions;
}

}  // namespace kelvaro
