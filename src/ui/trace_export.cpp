/*
 * Turns a source of text into a saved CSV file and a message for the user. The three makers return
 * a TraceContent that does no work until exportTrace calls it with a function that writes to the
 * file. An empty line count means cancelled, an exception means failed, and both come back as an
 * ExportOutcome with saved false, so callers need not catch the failures of the write.
 */
#include "trace_export.h"

#include "acquisition/journal_export.h"
#include "files/whole_save.h"
#include "qt_text.h"
#include "recordings/recording_trace_export.h"
#include "text/utf8_path.h"
#include "views/csv_export.h"

namespace kelvaro::ui {

namespace {

ExportOutcome failed(const QString& path, const QString& reason) {
    return {false, path, qtext(notSavedText(path.toStdString(), reason.toStdString()))};
}

}  // namespace

// The text is moved into the function object, which owns it from then on and may be run after the
// caller's string is gone.
TraceContent textContent(std::string text) {
    return [text = std::move(text)](const std::function<void(std::string_view)>& write) {
        write(text);
        return std::optional(lineCount(text));
    };
}

TraceContent journalContent(std::filesystem::path journal, std::uint64_t end,
                            std::atomic<std::uint64_t>* done, const std::atomic<bool>* cancel) {
    // The path is copied but done and cancel are copied as bare pointers, so what they point to
    // must outlive the returned content and every run of it.
    return [=](const std::function<void(std::string_view)>& write) -> std::optional<std::uint64_t> {
        const JournalExport exported =
            writeTimestampedText(journal, end, write, [&](std::uint64_t read) {
                // Called as the reading goes on: it publishes the progress, and answering false
                // asks the export to stop. An export that did not complete becomes an empty count
                // below.
                done->store(read);
                return !cancel->load();
            });
        if (!exported.complete) {
            return std::nullopt;
        }
        return exported.lines;
    };
}

TraceContent recordingTraceContent(std::filesystem::path file, RecordingKind kind,
                                   std::uint64_t end, std::atomic<std::uint64_t>* done,
                                   const std::atomic<bool>* cancel) {
    return [=](const std::function<void(std::string_view)>& write) {
        return writeRecordingTrace(file, kind, end, write, [&](std::uint64_t read) {
            done->store(read);
            return !cancel->load();
        });
    };
}

ExportOutcome exportTrace(const QString& downloads, const LocalTime& time,
                          const TraceContent& content) {
    // Answered before any folder is made, with an empty path because there is no place to name.
    if (downloads.isEmpty()) {
        return {false, {}, QString::fromUtf8(noDownloadsText.data(), noDownloadsText.size())};
    }
    const std::filesystem::path folder = exportFolder(pathOf(downloads));
    const std::string stem = exportFileStem(time);
    // The name used in the messages of a cancelled or failed save. A finished save reports the
    // path that putUnderFreeName returns, which differs when this name is taken.
    const QString meant = qpath(folder / pathFromUtf8(stem + ".csv"));
    try {
        // Written beside, and put under the first free name once whole: a save never replaces
        // another file, and a failed or cancelled one leaves nothing.
        makeFolder(folder);
        WholeSave file(folder);
        const std::optional<std::uint64_t> lines =
            content([&file](std::string_view piece) { file.write(piece); });
        // Must come before putUnderFreeName, as the text written so far is incomplete and may not
        // get the final name.
        if (!lines) {
            return {false, meant, qtext(cancelledText(utf8Of(pathOf(meant))))};
        }
        const QString path = qpath(file.putUnderFreeName(stem, ".csv"));
        return {true, path, qtext(savedText(*lines, path.toStdString()))};
    } catch (const FileError& e) {
        // Has a handler of its own so that the message carries reason() and not what().
        return failed(meant, QString::fromStdString(e.reason()));
    } catch (const std::exception& e) {
        return failed(meant, QString::fromStdString(e.what()));
    }
}

}  // namespace kelvaro::ui
