/*
 * Fills a store and a line index side by side in one pass over a recording. The file is first
 * checked to be one that can be read again, since telling its kind, reading it and showing its
 * lines each open it. Each reading then goes to the store and its lines to the index; a file that
 * gives no reading ends in an error.
 */
#include "recordings/opened_recording.h"

#include "text/utf8_path.h"

namespace kelvaro {

namespace {

// The review shows the file's lines from the file itself, read again where they are: a pipe or
// a device gives its bytes once.
const std::filesystem::path& reviewable(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // A path that is missing or a folder is let through, so this message is given for other kinds
    // alone.
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status)) {
        throw RecordingError(utf8Of(file) +
                             " is no file but a pipe or a device: save what it gives to a file, "
                             "then open that");
    }
    return file;
}

}  // namespace

OpenedRecording::OpenedRecording(const std::filesystem::path& file, OpeningProgress& progress)
    : file_(reviewable(file)),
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
            // Store and index grow by one entry per reading, so the nth of one belongs to the nth
            // of the other.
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
