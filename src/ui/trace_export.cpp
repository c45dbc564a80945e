#include "trace_export.h"

#include <QDir>
#include <QSaveFile>

#include "qt_text.h"
#include "views/csv_export.h"

namespace kelvaro::ui {

namespace {

ExportOutcome failed(const QString& path, const QString& reason) {
    return {false, path, qtext(notSavedText(path.toStdString(), reason.toStdString()))};
}

}  // namespace

ExportOutcome exportTrace(const QString& downloads, const LocalTime& time,
                          const std::string& text) {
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
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(path, reason);
    }
    if (!file.commit()) {
        return failed(path, file.errorString());
    }
    return {true, path, qtext(savedText(lineCount(text), path.toStdString()))};
}

}  // namespace kelvaro::ui
