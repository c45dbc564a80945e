// Writes the trace to its CSV file: beside it first, and under the first free name once whole, so
// that a failed or cancelled write (a full disk, a refused folder, the user's Cancel) leaves
// nothing, and no save replaces another file.
#pragma once

#include <QMetaType>
#include <QString>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "recordings/recording_kind.h"
#include "text/local_time.h"

namespace kelvaro::ui {

struct ExportOutcome {
    bool saved = false;
    QString path;     // the file written, or meant to be
    QString message;  // "Saved 1,204 lines to ...", "Could not save ...: reason", "Save cancelled…"
};

// What goes into the file: it hands its text to write a piece at a time, and returns the count
// of lines written, or nothing when it was cancelled. It may throw: the save then fails with
// the message.
using TraceContent =
    std::function<std::optional<std::uint64_t>(const std::function<void(std::string_view)>&)>;

// A text in memory.
TraceContent textContent(std::string text);

// The timestamped text of a journal's records up to end. done is kept at the bytes of the
// journal read so far; cancel stops the save.
TraceContent journalContent(std::filesystem::path journal, std::uint64_t end,
                            std::atomic<std::uint64_t>* done, const std::atomic<bool>* cancel);

// The trace CSV of an opened recording of that kind, as far as it was read when opened (see
// writeRecordingTrace); done and cancel as for a journal.
TraceContent recordingTraceContent(std::filesystem::path file, RecordingKind kind,
                                   std::uint64_t end, std::atomic<std::uint64_t>* done,
                                   const std::atomic<bool>* cancel);

// Writes the content, UTF-8 without a byte-order mark, to documentsKelvaro/kelvaroData-<time>.csv
// of the Downloads folder, or "kelvaroData-<time> (2).csv" and so on when that name is taken,
// creating the folders. An empty downloads path means the system has none: nothing is written.
// Safe to run off the user-interface thread.
ExportOutcome exportTrace(const QString& downloads, const LocalTime& time,
                          const TraceContent& content);

}  // namespace kelvaro::ui

Q_DECLARE_METATYPE(kelvaro::ui::ExportOutcome)
