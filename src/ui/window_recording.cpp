#include "window_recording.h"

#include "qt_text.h"
#include "text/grouped_count.h"
#include "text/utf8_path.h"
#include "views/csv_export.h"

namespace kelvaro::ui {

void WindowRecording::start(const std::filesystem::path& path) {
    // If opening throws, neither member has changed, so a recording already going carries on.
    file_ = std::make_unique<ReadingsFile>(path);
    failure_.reset();
}

// A failed write must not end the poll that stored the frame: it ends the recording.
void WindowRecording::frameStored(const FrameRecords& records, const LocalTime& pollTime) {
    if (!file_) {
        return;
    }
    try {
        file_->append(records, pollTime);
    } catch (const ReadingsFileError& e) {
        // Only this error is held back; others reach the caller.
        failure_ = e.what();
        file_.reset();
    }
}

std::string WindowRecording::statusText() const {
    if (!file_) {
        return {};
    }
    return utf8Of(file_->path().filename()) + " (" + groupedCount(file_->rows()) + " rows)";
}

QString defaultRecordingPath(const QString& downloads, const LocalTime& now) {
    // Two within a minute would share a name: the second is offered the next free one.
    return qpath(offeredReadingsFile(pathOf(downloads), now));
}

}  // namespace kelvaro::ui
