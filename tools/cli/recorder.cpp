#include "recorder.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "serial/serial_port_error.h"
#include "text/iso_time.h"
#include "text/utf8_path.h"
#include "views/connect_failure.h"

namespace kelvaro::cli {

namespace {

// Indexed by a record's place in FrameRecords, so the order here must match the order there.
constexpr const char* lineNames[] = {"phase1", "phase2", "phase3", "sum"};

// A port another program holds is said with what to do about it; other reasons are the
// library's own.
std::string describe(const std::string& port, const SerialPortError& e) {
    const std::string reason = portInUse(e) ? portInUseText(port) : e.what();
    return reason + " (error " + std::to_string(e.code()) + ")";
}

}  // namespace

// loop_ and driver_ are built from phases_, trace_ and selected_, which must stay declared before
// them. The options and the backend are held by reference and must outlive the recorder.
Recorder::Recorder(const RecordOptions& options, int baud, SerialBackend& backend,
                   const Clock& clock, std::ostream& out, std::ostream& err)
    : options_(options),
      baud_(baud),
      backend_(backend),
      out_(out, "standard output"),
      err_(err),
      loop_(phases_, trace_, clock, FramesTaken::every),
      driver_(loop_, selected_, backend, clock) {
    loop_.setListener(this);
}

void Recorder::start() {
    if (!options_.csvPath.empty()) {
        csv_ = std::make_unique<AppendedFile>(options_.csvPath);
    }
    if (!options_.readingsPath.empty()) {
        readings_ = std::make_unique<ReadingsFile>(pathFromUtf8(options_.readingsPath));
    }
    const LineSettings settings{.baudRate = baud_};
    try {
        selected_.port = openConfiguredPort(backend_, options_.port, settings);
    } catch (const SerialPortError& e) {
        throw std::runtime_error("cannot open " + options_.port + ": " +
                                 describe(options_.port, e));
    }
    selected_.lineSettings = settings;
    selected_.isConnected = true;
    selected_.connections = 1;
}

void Recorder::tick() {
    const std::optional<std::string> failureBefore = driver_.status().readFailure;
    const std::uint64_t malformedBefore = driver_.status().malformedFrames;
    driver_.tick();
    reportMalformedFrames(malformedBefore);
    reportConnection(failureBefore);
    reportSinks();
    writeTrace();
    if (options_.jsonl) {
        out_.flush();
    }
}

void Recorder::finish() {
    if (selected_.port) {
        selected_.port->close();
    }
    reportSinks();  // a change since the last poll is said all the same
}

void Recorder::addSink(std::unique_ptr<ReadingSink> sink) {
    said_.emplace_back();  // connecting: a sink connected already says so at the next poll
    sinks_.push_back(std::move(sink));
}

// The queues first: a reading any other output holds is then in them too, whenever the
// recorder is killed.
void Recorder::frameStored(const FrameRecords& records, const LocalTime& pollTime) {
    if (!sinks_.empty()) {
        const StoredReading reading = storedReadingOf(records, pollTime);
        for (const auto& sink : sinks_) {
            sink->publish(reading);  // a queue that cannot keep it ends the record
        }
    }
    if (readings_) {
        readings_->append(records, pollTime);  // a failure ends the record, rows before whole
    }
    if (!options_.jsonl) {
        return;
    }
    const std::string time = isoLocalTime(pollTime);
    for (std::size_t line = 0; line < records.size(); ++line) {
        const nlohmann::ordered_json json = {
            {"time", time}, {"line", lineNames[line]}, {"record", records[line].toJson()}};
        out_.stream() << json.dump() << "\n";
    }
    out_.wrote();
}

void Recorder::reportMalformedFrames(std::uint64_t malformedBefore) {
    const AcquisitionStatus& status = driver_.status();
    // The counter decides, not the list: on a tick that polls nothing, lastPoll may still hold the
    // frames of an earlier poll, which would be told twice.
    if (status.malformedFrames == malformedBefore) {
        return;
    }
    for (const FormatError& e : loop_.lastPoll().malformed) {
        err_ << "kelvaro-cli record: a malformed frame: " << e.what() << "\n";
    }
    err_.flush();
}

// The driver keeps trying once a second; a user wants to hear of each change, not of each try.
void Recorder::reportConnection(const std::optional<std::string>& failureBefore) {
    // With failures written as letters: none to A says "failed", A to A says nothing, A to B says
    // "cannot be opened again", and B to none says "reads again".
    const std::optional<std::string>& failure = driver_.status().readFailure;
    if (failure == failureBefore) {
        return;
    }
    if (!failure) {
        err_ << "kelvaro-cli record: " << options_.port << " reads again" << std::endl;
    } else if (!failureBefore) {
        err_ << "kelvaro-cli record: " << options_.port << " failed: " << *failure
             << "; still trying" << std::endl;
    } else {
        err_ << "kelvaro-cli record: " << options_.port << " cannot be opened again: " << *failure
             << "; still trying once a second" << std::endl;
    }
}

// A sink's state is said when it changes, with what waits then; not each reading queued.
void Recorder::reportSinks() {
    for (std::size_t i = 0; i < sinks_.size(); ++i) {
        const SinkStatus now = sinks_[i]->status();
        if (now.saysOtherThan(said_[i])) {
            err_ << sinkStatusText(sinks_[i]->name(), sinks_[i]->server(), now) << std::endl;
            said_[i] = now;
        }
    }
}

// The recorder's trace is only the staging of one poll; the file keeps the whole.
void Recorder::writeTrace() {
    if (csv_ && !trace_.timestampedText.empty()) {
        csv_->write(trace_.timestampedText);
        csv_->flush();
    }
    // Cleared even without a CSV file: the trace would otherwise grow as long as the recording
    // runs, and with one, each flush would write the older text again.
    trace_.rawText.clear();
    trace_.timestampedText.clear();
}

}  // namespace kelvaro::cli
