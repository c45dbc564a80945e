/*
 * Builds the paths and names of exported CSV files and the sentences shown about a save. Both file
 * stems end in exportTimestamp's text, offeredReadingsFile joins a stem to the export folder
 * through firstFreeName, and the counts in the messages pass through groupedCount.
 */
#include "views/csv_export.h"

#include <algorithm>

#include "files/new_file.h"
#include "text/timestamp.h"
#include "text/utf8_path.h"

namespace kelvaro {

std::filesystem::path exportFolder(const std::filesystem::path& downloads) {
    return downloads / "documentsKelvaro";
}

// make_preferred changes the temporary path that exportFolder returns, so the caller's path stays
// as it was.
std::string saveButtonTooltip(const std::filesystem::path& downloads) {
    // In the system's own form: Qt gives "C:/Users/ana/Downloads" on Windows.
    return "save CSV file (" + utf8Of(exportFolder(downloads).make_preferred()) + ")";
}

std::string exportFileStem(const LocalTime& time) {
    // Five past midnight gives "24.05"; the dot matters, because Windows allows no colon in a file
    // name.
    return "kelvaroData-" + exportTimestamp(time);
}

std::string exportFileName(const LocalTime& time) {
    return exportFileStem(time) + ".csv";
}

std::string readingsFileStem(const LocalTime& time) {
    return "kelvaroReadings-" + exportTimestamp(time);
}

std::filesystem::path offeredReadingsFile(const std::filesystem::path& downloads,
                                          const LocalTime& firstReading) {
    return firstFreeName(exportFolder(downloads), readingsFileStem(firstReading), ".csv");
}

std::uint64_t lineCount(std::string_view text) {
    const auto feeds = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    // "a\nb" has one feed and an unfinished line, so 2; "a\nb\n" also gives 2. The empty test
    // comes first because back() needs at least one character.
    return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

std::string savedText(std::uint64_t lines, const std::string& path) {
    // Only 1 takes the singular: none gives "0 lines".
    return "Saved " + groupedCount(lines) + (lines == 1 ? " line" : " lines") + " to " + path;
}

std::string notSavedText(const std::string& path, const std::string& reason) {
    return "Could not save " + path + ": " + reason;
}

std::string cancelledText(const std::string& path) {
    return "Save cancelled: " + path + " is as it was";
}

std::string traceNotKeptText(const std::string& reason) {
    return "Could not save the trace: it was not kept (" + reason + ")";
}

std::string noDeviceLinesText(RecordingKind kind, std::string_view fileName) {
    return std::string("Could not save the trace: ")
        .append(fileName)
        .append(" (")
        .append(recordingKindName(kind))
        .append(") keeps the readings, not the lines the device sent");
}

std::string copyCutText(std::uint64_t copied, std::uint64_t selected) {
    return "Copied the first " + groupedCount(copied) + " of the " + groupedCount(selected) +
           " selected lines; the CSV file holds the whole trace";
}

}  // namespace kelvaro
