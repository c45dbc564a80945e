/*
 * Builds the caption lines and the file name that go with a saved screen image. The chart and
 * Fresnel captions share one shape, a first line joined with separators and then the time of the
 * newest reading if there is one; the Trends caption instead states its span, curves and limits.
 * Units come from the chart's key, and dates are written by the same helpers in captions and file
 * names.
 */
#include "views/image_captions.h"

#include <algorithm>
#include <cstdio>

#include "text/number_text.h"
#include "views/span_statistics.h"

namespace kelvaro {

namespace {

constexpr std::string_view separator = " · ";

std::string twoDigits(int value) {
    // Sixteen bytes hold even the longest 32-bit int, eleven characters with its sign, plus the
    // terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string dateText(const LocalTime& time) {
    return std::to_string(time.year) + "-" + twoDigits(time.month) + "-" + twoDigits(time.day);
}

// The character between the parts is the caller's: a colon in captions, a full stop in file names,
// since Windows does not allow a colon there.
std::string timeText(const LocalTime& time, char between) {
    return twoDigits(time.hour) + between + twoDigits(time.minute) + between +
           twoDigits(time.second);
}

// Without a reading time the result is the first line alone, so callers must not count on a second
// one.
std::vector<std::string> withTime(std::string first, const std::optional<LocalTime>& newest) {
    std::vector<std::string> lines{std::move(first)};
    if (newest) {
        lines.push_back("Newest reading " + dateText(*newest) + " " + timeText(*newest, ':'));
    }
    return lines;
}

}  // namespace

// An unlisted key gives an empty unit, which titleWithUnit takes as the sign to leave out the
// brackets.
std::string chartUnit(std::string_view key) {
    if (key == "voltage" || key == "deltaVoltage") {
        return "V";
    }
    if (key == "current") {
        return "A";
    }
    if (key == "angle" || key == "deltaAngle") {
        return "°";
    }
    if (key == "activePowerInst" || key == "activePowerAv") {
        return "W";
    }
    if (key == "reactivePowerInst" || key == "reactivePowerAv") {
        return "var";
    }
    return "";
}

std::string titleWithUnit(const ChartCaption& chart) {
    const std::string unit = chartUnit(chart.key);
    return unit.empty() ? chart.title : chart.title + " (" + unit + ")";
}

// For "Phase 2" and a chart titled "Voltage V2" with key "voltage", the first line is "Phase 2 ·
// Voltage V2 (V)".
std::vector<std::string> chartImageCaption(std::string_view phaseName, const ChartCaption& chart,
                                           const std::optional<LocalTime>& newest) {
    return withTime(std::string(phaseName) + std::string(separator) + titleWithUnit(chart), newest);
}

std::vector<std::string> chartsImageCaption(std::string_view phaseName,
                                            const std::vector<ChartCaption>& charts,
                                            const std::optional<LocalTime>& newest) {
    std::string first(phaseName);
    for (const ChartCaption& chart : charts) {
        first += std::string(separator) + titleWithUnit(chart);
    }
    return withTime(std::move(first), newest);
}

std::vector<std::string> fresnelImageCaption(std::string_view modeWord,
                                             const std::vector<std::string>& legendLines,
                                             const std::optional<LocalTime>& newest) {
    std::vector<std::string> lines = withTime(
        "Fresnel diagram" + std::string(separator) + "Mode : " + std::string(modeWord), newest);
    // The legend goes in after the time line: three legend lines make five lines in all with a
    // reading time, four without.
    lines.insert(lines.end(), legendLines.begin(), legendLines.end());
    return lines;
}

namespace {

// At least one bound must be set: when low is missing, high is read without a test, which is
// undefined on an empty optional. The caller asks any() first.
std::string limitsText(const Limits& limits, const std::string& unit) {
    if (limits.low && limits.high) {
        return numberText(*limits.low) + " to " + numberText(*limits.high) + " " + unit;
    }
    return (limits.low ? "at least " + numberText(*limits.low)
                       : "at most " + numberText(*limits.high)) +
           " " + unit;
}

}  // namespace

std::vector<std::string> trendsImageCaption(const std::array<TrendsChart, trendsChartCount>& charts,
                                            const std::vector<std::size_t>& shownSeries,
                                            std::int64_t from, std::int64_t to,
                                            const QuantityLimits& limits) {
    std::string titles = "Trends";
    std::string curves = "Curves:";
    std::string drawnLimits;
    for (const TrendsChart& chart : charts) {
        titles += std::string(separator) + titleWithUnit(chart);
        for (const TrendsCurveKey& key : chart.curves) {
            // Curves are matched by series number, not by their place in the chart, and are named
            // in chart order whatever the order of shownSeries.
            if (std::find(shownSeries.begin(), shownSeries.end(), key.series) !=
                shownSeries.end()) {
                curves += " " + key.name;
            }
        }
        // Limits are looked up by the chart's column, so the order of the charts does not matter
        // to them. A chart without limits adds nothing.
        if (const Limits& limit = limits[chart.column]; limit.any()) {
            // The separator goes in only once some text is there, so the list never starts with
            // one; a text still empty after the loop is what makes the last line say "none".
            drawnLimits += (drawnLimits.empty() ? "" : std::string(separator)) + chart.title + " " +
                           limitsText(limit, chart.unit);
        }
    }
    return {titles,
            "From " + dateTimeText(from) + " to " + dateTimeText(to) + " (" +
                durationText(to - from) + ")",
            curves, "Limits: " + (drawnLimits.empty() ? std::string("none") : drawnLimits)};
}

std::string imageSavedText(std::string_view path) {
    return "Saved the image to " + std::string(path) + ".";
}

// The words go in unchanged, so they must already suit a file name. "Trends" with a reading of 7
// March 2024 at 14:05:30 gives "Kelvaro Trends 2024-03-07 14.05.30.png"; without a time it is
// "Kelvaro Trends.png", the same name on each save.
std::string imageFileName(const std::vector<std::string>& words,
                          const std::optional<LocalTime>& newest) {
    std::string name = "Kelvaro";
    for (const std::string& word : words) {
        name += ' ';
        name += word;
    }
    if (newest) {
        name += ' ';
        name += dateText(*newest);
        name += ' ';
        name += timeText(*newest, '.');
    }
    return name + ".png";
}

}  // namespace kelvaro
