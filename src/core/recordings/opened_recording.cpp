#include "recordings/opened_recording.h"

#include "text/utf8_path.h"

namespace kelvaro {

OpenedRecording::OpenedRecording(const std::filesystem::path& file, OpeningProgress& progress)
    : file_(file),
      folder_("kelvaro-recording-"),
      store_(std::make_unique<ReadingsStore>(folder_ / "readings")),
      trace_(std::make_unique<RecordingTrace>(file, recordingKindOf(file) == RecordingKind::journal,
                                              folder_.path())) {
    content_ = readRecording(
        file,
        [&](const StoredReading& reading, FileLines lines) {
            if (progress.cancel.load(std::memory_order_relaxed)) {
                throw RecordingCancelled();
            }
            store_->append(reading);
            trace_->addReading(lines);
            progress.readings.fetch_add(1, std::memory_order_relaxed);
        },
        trace_.get());
    if (store_->empty()) {
        throw RecordingError(
            utf8Of(file) + " holds no frame: " +
            (content_.unreadable.count == 0 ? "it holds none" : content_.unreadable.summary()));
    }
}

}  // namespace kelvaro
