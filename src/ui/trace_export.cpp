#include "trace_export.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

#include "acquisition/journal_export.h"
#include "qt_text.h"
#include "views/csv_export.h"

namespace kelvaro::ui {

namespace {

ExportOutcome failed(const QString& path, const QString& reason) {
    return {false, path, qtext(notSavedText(path.toStdString(), reason.toStdString()))};
}

// The save file's own failure, carried out of the content's loop.
struct WriteFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

TraceContent textContent(std::string text) {
    return [text = std::move(text)](const std::function<void(std::string_view)>& write) {
        write(text);
        return std::optional(lineCount(text));
    };
}

TraceContent journalContent(std::filesystem::path journal, std::uint64_t end,
                            std::atomic<std::uint64_t>* done, const std::atomic<bool>* cancel) {
    return [=](const std::function<void(std::string_view)>& write) -> std::optional<std::uint64_t> {
        const JournalExport exported =
            writeTimestampedText(journal, end, write, [&](std::uint64_t read) {
                done->store(read);
                return !cancel->load();
            });
        if (!exported.complete) {
            return std::nullopt;
        }
        return exported.lines;
    };
}

ExportOutcome exportTrace(const QString& downloads, const LocalTime& time,
                          const TraceContent& content) {
    if (downloads.isEmpty()) {
        return {false, {}, QString::fromUtf8(noDownloadsText.data(), noDownloadsText.size())};
    }
    const QString folder = downloads + "/documentsKelvaro";
    const QString path = folder + "/" + qtext(exportFileName(time));
    if (!QDir().mkpath(folder)) {
        return failed(path, "the folder " + folder + " cannot be created");
    }
    // Unbuffered, and flushed before the commit: QSaveFile commits a file whose buffered tail
    // failed to reach the disk (a full disk while flushing), which would report a cut file as
    // saved.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return failed(path, file.errorString());
    }
    std::optional<std::uint64_t> lines;
    try {
        lines = content([&file](std::string_view piece) {
            const auto size = static_cast<qint64>(piece.size());
            if (file.write(piece.data(), size) != size) {
                throw WriteFailed(file.errorString().toStdString());
            }
        });
    } catch (const std::exception& e) {
        file.cancelWriting();
        return failed(path, QString::fromStdString(e.what()));
    }
    if (!lines) {
        file.cancelWriting();
        return {false, path, qtext(cancelledText(path.toStdString()))};
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(path, reason);
    }
    if (!file.commit()) {
        return failed(path, file.errorString());
    }
    return {true, path, qtext(savedText(*lines, path.toStdString()))};
}

}  // namespace kelvaro::ui
