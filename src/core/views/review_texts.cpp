/*
 * Composes the window's lines about an open recording from its file name, counts and cursor time.
 * The functions keep no state; the counts come from the caller already taken.
 */
#include "views/review_texts.h"

#include <cstdio>

#include "acquisition/trace_journals.h"
#include "text/grouped_count.h"
#include "views/span_statistics.h"

namespace kelvaro {

std::string reviewTitle(std::string_view fileName, const LocalTime& cursor, std::uint64_t reading,
                        std::uint64_t count) {
    // In the machine's zone, as every other time of the window, whatever zone it was kept in.
    std::string title(fileName);
    // The cursor's local time goes through Unix seconds and back, which is what moves it into the
    // machine's zone.
    title.append(" \u00B7 ").append(dateTimeText(unixSeconds(cursor))).append(", reading ");
    title.append(groupedCount(reading)).append(" of ").append(groupedCount(count));
    return title;
}

std::string openingText(std::string_view fileName, std::uint64_t readings) {
    return std::string("Opening ")
        .append(fileName)
        .append("\u2026 ")
        .append(groupedCount(readings))
        .append(readings == 1 ? " reading read" : " readings read");
}

std::string recordingBanner(const RecordingContent& content) {
    std::string banner;
    const UnreadableLines& lines = content.unreadable;
    // Each part appears only if its count is above zero, and puts the separator before itself only
    // when something precedes it, so the banner never starts with one.
    if (lines.count > 0) {
        banner.append(groupedCount(lines.count))
            .append(lines.count == 1 ? " line" : " lines")
            .append(" could not be read (the first at line ")
            .append(groupedCount(lines.firstLine))
            .append(")");
    }
    if (content.backInTime.count > 0) {
        banner.append(banner.empty() ? "" : " \u00B7 ").append(content.backInTime.summary());
    }
    if (content.damagedRecords > 0) {
        banner.append(banner.empty() ? "" : " \u00B7 ")
            .append(damagedRecordsText(content.damagedRecords));
    }
    return banner;
}

std::string recordingTraceCaption(RecordingKind kind, std::string_view fileName) {
    // Two separate choices: a journal alone has a "trace", while a readings CSV alone marks the
    // rows of a reading. Other kinds, the journal included, mark the lines of a frame.
    std::string text = kind == RecordingKind::journal ? "The trace of " : "The lines of ";
    text += fileName;
    text += kind == RecordingKind::readingsCsv
                ? "; the rows of the reading at the cursor are marked."
                : "; the lines of the frame at the cursor are marked.";
    return text;
}

std::string liveStatus(std::string_view status) {
    return std::string("live: ").append(status);
}

std::string speedText(int speed) {
    return std::to_string(speed) + "\u00D7";
}

}  // namespace kelvaro
