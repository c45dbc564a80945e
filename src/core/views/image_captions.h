// What a saved picture of a chart or of the Fresnel diagram says of itself, for a reader of a
// test report who never saw the window: what it shows, in which unit, and when; and the name the
// file is offered under.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/local_time.h"
#include "views/limit_events.h"
#include "views/trends_charts.h"

namespace kelvaro {

// The unit of a plotted key: "V", "A", "°", "W" or "var"; empty for any other key.
std::string chartUnit(std::string_view key);

// One chart of the Graphs screen: its title and unit, and its key.
struct ChartCaption {
    std::string title;  // "Voltage V1"
    std::string key;    // "voltage"
};

// "Voltage V1 (V)": the title and the unit of its key, as the chart and its picture say it.
std::string titleWithUnit(const ChartCaption& chart);

// "Phase 1 · Voltage V1 (V)", then "Newest reading 2026-12-17 14:03:07" when there is one.
std::vector<std::string> chartImageCaption(std::string_view phaseName, const ChartCaption& chart,
                                           const std::optional<LocalTime>& newest);

// "Phase 1 · Voltage V1 (V) · Current (A) · …", then the newest reading's time.
std::vector<std::string> chartsImageCaption(std::string_view phaseName,
                                            const std::vector<ChartCaption>& charts,
                                            const std::optional<LocalTime>& newest);

// "Fresnel diagram · Mode : Star", the newest reading's time, then the legend lines.
std::vector<std::string> fresnelImageCaption(std::string_view modeWord,
                                             const std::vector<std::string>& legendLines,
                                             const std::optional<LocalTime>& newest);

// The Trends screen's charts: "Trends · Voltage (V) · Current (A) · …", the span with its
// length, the curves shown ("Curves: V1 V2 V3 I1 …"), and the limits drawn on them ("Limits:
// Voltage 207 to 253 V · Current at most 16 A", "Limits: none").
std::vector<std::string> trendsImageCaption(const std::array<TrendsChart, trendsChartCount>& charts,
                                            const std::vector<std::size_t>& shownSeries,
                                            std::int64_t from, std::int64_t to,
                                            const QuantityLimits& limits);

// "Saved the image to PATH.", as the window's other saves say where they went.
std::string imageSavedText(std::string_view path);

// "Kelvaro Phase 1 Voltage V1 2026-12-17 14.03.07.png": "Kelvaro", the words, the time when there
// is one. The hour runs 00 to 23, and the points keep the name valid on every system.
std::string imageFileName(const std::vector<std::string>& words,
                          const std::optional<LocalTime>& newest);

}  // namespace kelvaro
