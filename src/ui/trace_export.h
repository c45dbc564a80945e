// Writes the trace to its CSV file: through a save file, so that a failed write (a full disk, a
// refused folder) leaves an earlier file of that name as it was, never empty or cut.
#pragma once

#include <QMetaType>
#include <QString>

#include <string>

#include "text/local_time.h"

namespace kelvaro::ui {

struct ExportOutcome {
    bool saved = false;
    QString path;     // the file written, or meant to be
    QString message;  // "Saved 1,204 lines to ..." or "Could not save ...: reason"
};

// Writes text, UTF-8 without a byte-order mark, to documentsKelvaro/kelvaroData-<time>.csv of
// the Downloads folder, creating the folders. An empty downloads path means the system has
// none: nothing is written. Safe to run off the user-interface thread.
ExportOutcome exportTrace(const QString& downloads, const LocalTime& time, const std::string& text);

}  // namespace kelvaro::ui

Q_DECLARE_METATYPE(kelvaro::ui::ExportOutcome)
