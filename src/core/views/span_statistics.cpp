/*
 * Computes figures for chosen series over a span and words them, along with the date, value and
 * duration texts that other views share. spanStatistics takes extremes, sum and count from the
 * store in steps and converts them to units; statisticsText then prints one line a series, either
 * the change of an energy or its extremes and mean.
 */
#include "views/span_statistics.h"

#include <cstdio>
#include <stdexcept>

#include "text/grouped_count.h"
#include "text/iso_time.h"
#include "views/trends_charts.h"
#include "views/two_way_times.h"

namespace kelvaro {

namespace {

// Told by name, not position, so reordering the columns does not affect it.
bool isEnergy(std::size_t column) {
    const std::string_view name = readingColumnsInfo[column].name;
    return name == "active_energy_Wh" || name == "reactive_energy_varh";
}

}  // namespace

std::string readingValueText(double value, std::size_t column) {
    char text[48];
    std::snprintf(text, sizeof text, readingColumnsInfo[column].decimals == 1 ? "%.1f" : "%.0f",
                  value);
    return text;
}

std::string dateTimeText(std::int64_t moment) {
    const LocalTime t = localTimeOf(static_cast<std::time_t>(moment));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return withOffsetWhenTwoWays(text, moment);
}

SpanStatistics spanStatistics(const ReadingsStore& store, const std::vector<std::size_t>& series,
                              std::int64_t from, std::int64_t to) {
    if (to <= from) {
        throw std::invalid_argument("a span needs an end after its start");
    }
    SpanStatistics statistics{from, to, {}};
    // Asking for a single cell across the span gives each series one summary, its front().
    const auto cells = store.columns(series, from, to, 1);
    const auto first = store.firstIn(from, to);
    const auto last = store.lastIn(from, to);
    for (std::size_t s = 0; s < series.size(); ++s) {
        const ChartCell& cell = cells[s].front();
        // A series without a value in the span gets no entry, so the result can be shorter than
        // the list asked for, and each entry carries its own series number.
        if (!cell) {
            continue;
        }
        const std::size_t column = series[s] % readingColumns;
        SeriesStatistics one;
        one.series = series[s];
        one.min = inUnit(cell->min, column);
        one.max = inUnit(cell->max, column);
        // The summary has no times, so the store is searched for the first reading equal to each
        // extreme, in steps, where equality is exact. An extreme reached several times shows its
        // earliest.
        one.minTime = store.firstTimeOf(series[s], cell->min, from, to).value_or(from);
        one.maxTime = store.firstTimeOf(series[s], cell->max, from, to).value_or(from);
        // The sum is in steps: 4612 over 2 readings at 10 steps a unit gives 230.6.
        one.mean = static_cast<double>(cell->sum) /
                   (static_cast<double>(cell->count) * stepsPerUnit(column));
        one.count = cell->count;
        // The change is taken between the span's first and last readings, not between its
        // extremes. If either lacks the value, change stays empty and the text falls back to
        // minimum, maximum and mean.
        if (isEnergy(column) && first && last && first->values[series[s]] &&
            last->values[series[s]]) {
            one.change = inUnit(*last->values[series[s]] - *first->values[series[s]], column);
        }
        statistics.series.push_back(one);
    }
    return statistics;
}

std::string durationText(std::int64_t seconds) {
    // 90,061 s splits into 1 day, 1 h, 1 min and 1 s.
    const std::int64_t days = seconds / 86400;
    const std::int64_t hours = seconds % 86400 / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    std::string text;
    if (days > 0) {
        text += std::to_string(days) + (days == 1 ? " day " : " days ");
    }
    // Once a larger unit is written the smaller ones follow even at zero: 86,405 s reads "1 day 0
    // h 0 min 5 s".
    if (days > 0 || hours > 0) {
        text += std::to_string(hours) + " h ";
    }
    if (days > 0 || hours > 0 || minutes > 0) {
        text += std::to_string(minutes) + " min ";
    }
    return text + std::to_string(seconds % 60) + " s";
}

std::string statisticsText(const SpanStatistics& statistics) {
    std::string text = "Span " + dateTimeText(statistics.from) + " to " +
                       dateTimeText(statistics.to) + " (" +
                       durationText(statistics.to - statistics.from) + ")\n";
    for (const SeriesStatistics& one : statistics.series) {
        const std::size_t column = one.series % readingColumns;
        const std::string unit(readingColumnsInfo[column].unit);
        text += std::string(readingLineNames[one.series / readingColumns]) + " " +
                std::string(readingColumnsInfo[column].name);
        // Which line voltage a phase's record holds is not in its name: the legend's says it.
        if (column == 3) {
            text += " (" + curveName(one.series) + ")";
        }
        text += ": ";
        // A change replaces the other figures on the series' line.
        if (one.change) {
            text += "change " + readingValueText(*one.change, column) + " " + unit + "\n";
            continue;
        }
        char mean[48];
        // Two decimals whatever the column, since a mean can fall between the values a reading can
        // take.
        std::snprintf(mean, sizeof mean, "%.2f", one.mean);
        text += "min " + readingValueText(one.min, column) + " " + unit + " at " +
                dateTimeText(one.minTime) + ", max " + readingValueText(one.max, column) + " " +
                unit + " at " + dateTimeText(one.maxTime) + ", mean " + mean + " " + unit + " (" +
                groupedCount(one.count) + (one.count == 1 ? " reading)\n" : " readings)\n");
    }
    return text;
}

}  // namespace kelvaro
