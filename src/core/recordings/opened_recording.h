// A recording opened for review: its readings, in file order, in a readings store of its own,
// and the index of its lines, kept in a temporary folder that goes with it, so that a week of
// readings costs no memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "files/temporary_folder.h"
#include "recordings/recording_readings.h"
#include "recordings/recording_trace.h"
#include "store/readings_store.h"

namespace kelvaro {

// The user stopped the opening.
class RecordingCancelled : public std::runtime_error {
  public:
    RecordingCancelled() : std::runtime_error("the opening was cancelled") {}
};

// Set from another thread: a stop asked for, and how many readings were read so far.
struct OpeningProgress {
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> readings{0};
};

class OpenedRecording {
  public:
    // Reads the whole file. Throws RecordingError, naming the file, when it cannot be read, is of
    // no kind that opens or holds no reading; RecordingCancelled when progress.cancel is set;
    // FileError when the store cannot be written (a full temporary folder).
    OpenedRecording(const std::filesystem::path& file, OpeningProgress& progress);
    OpenedRecording(const OpenedRecording&) = delete;
    OpenedRecording& operator=(const OpenedRecording&) = delete;

    const std::filesystem::path& file() const { return file_; }
    const RecordingContent& content() const { return content_; }
    const ReadingsStore& store() const { return *store_; }
    // Its lines as the Debug screen shows them, and which of them each reading came from.
    const RecordingTrace& trace() const { return *trace_; }

  private:
    std::filesystem::path file_;
    TemporaryFolder folder_;
    std::unique_ptr<ReadingsStore> store_;
    std::unique_ptr<RecordingTrace> trace_;
    RecordingContent content_;
};

}  // namespace kelvaro
