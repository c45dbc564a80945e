/*
 * Puts together the text lines and the file name that go with a saved picture. The three caption
 * functions build a first line from their subject and pass it to a shared helper, which adds a
 * second line when a newest reading is known; the Fresnel caption then puts its legend after that.
 * The unit lookup is keyed by the plotted value's name, so titles and tooltips that use it agree.
 */
#include "views/image_captions.h"

#include <cstdio>

namespace kelvaro {

namespace {

// A string_view cannot be joined to a string with +, hence the conversion at each use.
constexpr std::string_view separator = " · ";

// Pads to two digits, so 3 gives "03" and names sort by time. The buffer has room for any 32-bit
// int, sign and end mark included.
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string dateText(const LocalTime& time) {
    return std::to_string(time.year) + "-" + twoDigits(time.month) + "-" + twoDigits(time.day);
}

// The caller chooses the mark: a colon in captions, a point in file names, where some systems
// forbid the colon.
std::string timeText(const LocalTime& time, char between) {
    return twoDigits(time.hour) + between + twoDigits(time.minute) + between +
           twoDigits(time.second);
}

// Gives one line without a reading time and two with it, so callers can't count on a second line.
std::vector<std::string> withTime(std::string first, const std::optional<LocalTime>& newest) {
    std::vector<std::string> lines{std::move(first)};
    if (newest) {
        lines.push_back("Newest reading " + dateText(*newest) + " " + timeText(*newest, ':'));
    }
    return lines;
}

}  // namespace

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
    // Energies and timingSec end here, and titleWithUnit then shows the bare title without empty
    // brackets.
    return "";
}

std::string titleWithUnit(const ChartCaption& chart) {
    const std::string unit = chartUnit(chart.key);
    return unit.empty() ? chart.title : chart.title + " (" + unit + ")";
}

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
    // The legend is added last, so it follows the time line when there is one and the heading
    // directly when there is none.
    std::vector<std::string> lines = withTime(
        "Fresnel diagram" + std::string(separator) + "Mode : " + std::string(modeWord), newest);
    lines.insert(lines.end(), legendLines.begin(), legendLines.end());
    return lines;
}

std::string imageFileName(const std::vector<std::string>& words,
                          const std::optional<LocalTime>& newest) {
    // Words keep the order given, each after one space: "Phase 1" alone, without a time, gives
    // "Kelvaro Phase 1.png".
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
