// The recorder behind `kelvaro-cli record`: the window's acquisition (the same driver, the same
// reopen rule, the same clock) without a window, keeping every whole frame of every read. Each
// poll's trace goes to the CSV file and each stored record to a JSON line, both flushed at once
// and stamped with the one time of their poll.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/acquisition_driver.h"
#include "checked_output.h"
#include "publish/reading_sink.h"
#include "record_options.h"
#include "serial/serial_backend.h"
#include "views/readings_csv.h"

namespace kelvaro::cli {

class Recorder : public FrameListener {
  public:
    Recorder(const RecordOptions& options, int baud, SerialBackend& backend, const Clock& clock,
             std::ostream& out, std::ostream& err);

    // Opens the output files and the port; throws WriteError, or std::runtime_error
    // "cannot open NAME: REASON (error N)", REASON saying what to do when another program holds
    // the port.
    void start();

    // One poll, or one attempt to reopen a port that stopped reading. Says on err when the port
    // fails, when it cannot be opened again and when it reads again, once each. Throws
    // WriteError when an output cannot be written.
    void tick();

    // Closes the port.
    void finish();

    // From now on every reading goes to the sink too, and what it says of itself is told on err
    // at each change.
    void addSink(std::unique_ptr<ReadingSink> sink);

  private:
    void frameStored(const FrameRecords& records, const LocalTime& pollTime) override;
    void reportMalformedFrames(std::uint64_t malformedBefore);
    void reportConnection(const std::optional<std::string>& failureBefore);
    void writeTrace();
    void reportSinks();

    const RecordOptions& options_;
    int baud_;
    SerialBackend& backend_;
    CheckedStream out_;
    std::ostream& err_;
    std::unique_ptr<AppendedFile> csv_;
    SerialportSelected selected_;
    Phases phases_;
    TraceText trace_;
    std::unique_ptr<ReadingsFile> readings_;
    AcquisitionLoop loop_;
    AcquisitionDriver driver_;
    std::vector<std::unique_ptr<ReadingSink>> sinks_;
    std::vector<SinkStatus> said_;  // what was last said of each sink
};

}  // namespace kelvaro::cli
