// Where the Debug screen saves the trace, and what it says about the save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "recordings/recording_kind.h"
#include "text/grouped_count.h"
#include "text/local_time.h"

namespace kelvaro {

// The folder "documentsKelvaro" of the Downloads folder.
std::filesystem::path exportFolder(const std::filesystem::path& downloads);

// The save button's tooltip, naming the folder the file goes to:
// "save CSV file (/home/ana/Downloads/documentsKelvaro)".
std::string saveButtonTooltip(const std::filesystem::path& downloads);

// "kelvaroData-2024-03-05 24.05.csv": the hour 01 to 24. Two saves within a minute share it; the
// second takes the next free name.
std::string exportFileName(const LocalTime& time);
// The same without ".csv".
std::string exportFileStem(const LocalTime& time);

// "kelvaroReadings-2024-03-05 24.05": a readings CSV's name without ".csv", in the trace CSV's
// form, with the time of its first reading: "Record…" offers it with the time it starts,
// "Save readings…" with the span's start.
std::string readingsFileStem(const LocalTime& time);
// Where a readings CSV is offered to go: its name in the export folder, or the first free name
// after it, "kelvaroReadings-2024-03-05 24.05 (2).csv".
std::filesystem::path offeredReadingsFile(const std::filesystem::path& downloads,
                                          const LocalTime& firstReading);

// How many lines a trace text holds: its line feeds, and a last line without one.
std::uint64_t lineCount(std::string_view text);

// "Saved 1,204 lines to PATH".
std::string savedText(std::uint64_t lines, const std::string& path);

// "Could not save PATH: REASON".
std::string notSavedText(const std::string& path, const std::string& reason);

// "Save cancelled: PATH is as it was".
std::string cancelledText(const std::string& path);

// Said when a selection is larger than the clipboard takes: "Copied the first 100,000 of the
// 2,600,000 selected lines; the CSV file holds the whole trace".
std::string copyCutText(std::uint64_t copied, std::uint64_t selected);

// Said when the trace was not kept at all, so there is nothing to save: "Could not save the
// trace: it was not kept (REASON)".
std::string traceNotKeptText(const std::string& reason);

// Said when the trace of an opened recording is to be saved and the file keeps no line of the
// device (see keepsDeviceLines): "Could not save the trace: kelvaroReadings-2026-12-17 09.14.csv
// (a readings CSV) keeps the readings, not the lines the device sent".
std::string noDeviceLinesText(RecordingKind kind, std::string_view fileName);

// Said when the platform knows of no Downloads folder: nothing is written.
inline constexpr std::string_view noDownloadsText =
    "Could not save the trace: this system has no Downloads folder";

}  // namespace kelvaro
