// "Record…" in the window: every reading stored goes to a readings CSV as it arrives, until the
// user stops it or a write fails (the rows before stay whole, and the window says why).
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "acquisition/acquisition_loop.h"
#include "views/readings_csv.h"

namespace kelvaro::ui {

class WindowRecording : public FrameListener {
  public:
    // Starts writing to the file (appended to, a header when new). Throws ReadingsFileError.
    void start(const std::filesystem::path& path);
    void stop() { file_.reset(); }
    bool recording() const { return file_ != nullptr; }

    void frameStored(const FrameRecords& records, const LocalTime& pollTime) override;

    // "kelvaroReadings-2024-05-02 14.03.csv (1,204 rows)" while recording.
    std::string statusText() const;
    // Why the last recording stopped by itself, until the next starts.
    const std::optional<std::string>& failure() const { return failure_; }
    const ReadingsFile* file() const { return file_.get(); }

  private:
    std::unique_ptr<ReadingsFile> file_;
    std::optional<std::string> failure_;
};

// Where a recording goes unless the user says otherwise, named as every readings CSV:
// Downloads/documentsKelvaro/kelvaroReadings-2024-05-02 14.03.csv, or the first free name after it.
QString defaultRecordingPath(const QString& downloads, const LocalTime& now);

}  // namespace kelvaro::ui
