#include "record_command.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "acquisition/acquisition_loop.h"
#include "config/app_config.h"
#include "errors.h"
#include "iso_time.h"
#include "record_options.h"
#include "serial/serial_port.h"
#include "serial/serial_port_error.h"
#include "text/timestamp.h"

namespace kelvaro::cli {

namespace {

std::string describe(const SerialPortError& e) {
    return std::string(e.what()) + " (error " + std::to_string(e.code()) + ")";
}

// Opens and configures the port; throws SerialPortError.
std::unique_ptr<SerialPort> openPort(const std::string& name, int baud) {
    auto port = std::make_unique<SerialPort>(SerialLibrary::shared(), name);
    port->open();
    port->configure(LineSettings{.baudRate = baud});
    return port;
}

// Passes the port's answers through to the poll and keeps the failure that a negative waiting
// count stands for: the poll takes it as nothing waiting, the recorder wants to say it.
class WatchedPort : public PollPort {
  public:
    explicit WatchedPort(SerialPort& port) : port_(port) {}

    int inputWaiting() override {
        const int waiting = port_.inputWaiting();
        if (waiting < 0) {
            failure_ = describe(port_.failureOf(waiting));
        }
        return waiting;
    }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        return port_.nonblockingRead(into);
    }
    const std::optional<std::string>& failure() const { return failure_; }

  private:
    SerialPort& port_;
    std::optional<std::string> failure_;
};

class Recorder {
  public:
    Recorder(const RecordOptions& options, int baud, std::unique_ptr<SerialPort> port,
             std::ostream& out, std::ostream& err)
        : options_(options), baud_(baud), port_(std::move(port)), out_(out), err_(err) {}

    void openCsv() {
        if (options_.csvPath.empty()) {
            return;
        }
        csv_.open(options_.csvPath, std::ios::binary | std::ios::app);
        if (!csv_) {
            throw std::runtime_error("cannot write " + options_.csvPath);
        }
    }

    void run(const std::atomic<bool>& stop) {
        const auto period = options_.periodSeconds > 0
                                ? std::chrono::milliseconds(options_.periodSeconds * 1000)
                                : std::chrono::milliseconds(16);  // as often as a display frame
        auto due = std::chrono::steady_clock::now();
        while (!stop) {
            due += period;
            if (port_ || reopen()) {
                pollOnce();
            }
            while (!stop && std::chrono::steady_clock::now() < due) {
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    due - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
            }
        }
        if (port_) {
            port_->close();
        }
    }

  private:
    void pollOnce() {
        phases_ = Phases{};
        WatchedPort watched(*port_);
        const std::time_t now = std::time(nullptr);
        try {
            loop_.readingDataFromComPort(&watched);
        } catch (const SerialPortError& e) {
            lose(describe(e));
            return;
        } catch (const FormatError& e) {
            err_ << "kelvaro-cli record: a malformed frame: " << e.what() << "\n";
        }
        if (watched.failure()) {
            lose(*watched.failure());
            return;
        }
        writeTrace();
        if (options_.jsonl) {
            printRecords(isoLocalTime(now));
        }
    }

    void writeTrace() {
        if (csv_.is_open() && !trace_.timestampedText.empty()) {
            csv_ << trace_.timestampedText << std::flush;
        }
        // The recorder's trace is only the staging of one poll; the file keeps the whole.
        trace_.rawText.clear();
        trace_.timestampedText.clear();
    }

    void printRecords(const std::string& time) {
        const std::pair<const char*, const PhaseList*> lines[] = {{"phase1", &phases_.phase1},
                                                                  {"phase2", &phases_.phase2},
                                                                  {"phase3", &phases_.phase3},
                                                                  {"sum", &phases_.sum}};
        for (const auto& [name, list] : lines) {
            for (const Phase& record : *list) {
                const nlohmann::ordered_json line = {
                    {"time", time}, {"line", name}, {"record", record.toJson()}};
                out_ << line.dump() << "\n";
            }
        }
        out_ << std::flush;
    }

    void lose(const std::string& reason) {
        err_ << "kelvaro-cli record: " << options_.port << " failed: " << reason << "; still trying"
             << std::endl;
        port_->close();
        port_.reset();
    }

    bool reopen() {
        try {
            port_ = openPort(options_.port, baud_);
            loop_.dropCarry();
            err_ << "kelvaro-cli record: " << options_.port << " reads again" << std::endl;
            return true;
        } catch (const SerialPortError&) {
            return false;
        }
    }

    const RecordOptions& options_;
    int baud_;
    std::unique_ptr<SerialPort> port_;
    std::ostream& out_;
    std::ostream& err_;
    std::ofstream csv_;
    Phases phases_;
    TempoData trace_;
    SystemClock clock_;
    AcquisitionLoop loop_{phases_, trace_, clock_};
};

}  // namespace

int runRecord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::atomic<bool>& stop) {
    RecordOptions options;
    try {
        options = parseRecordOptions(args);
    } catch (const std::invalid_argument& e) {
        err << "kelvaro-cli record: " << e.what() << "\n" << recordUsage;
        return 2;
    }
    try {
        const int baud = options.baud ? *options.baud : configuredBaudRate();
        std::unique_ptr<SerialPort> port;
        try {
            port = openPort(options.port, baud);
        } catch (const SerialPortError& e) {
            throw std::runtime_error("cannot open " + options.port + ": " + describe(e));
        }
        Recorder recorder(options, baud, std::move(port), out, err);
        recorder.openCsv();
        recorder.run(stop);
        return 0;
    } catch (const std::exception& e) {
        err << "kelvaro-cli record: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace kelvaro::cli
