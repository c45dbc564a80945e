#include "record_command.h"

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "config/app_config.h"
#include "record_options.h"
#include "record_sinks.h"
#include "recorder.h"

namespace kelvaro::cli {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Sleeps in short steps, so that Ctrl-C is answered within a twentieth of a second.
void sleepUntil(SteadyClock::time_point due, const std::atomic<bool>& stop) {
    while (!stop && SteadyClock::now() < due) {
        std::this_thread::sleep_for(std::min<SteadyClock::duration>(due - SteadyClock::now(),
                                                                    std::chrono::milliseconds(50)));
    }
}

// The port is only looked up, not opened: its USB adapter's serial number is read then.
MeterName meterOf(const RecordOptions& options, SerialBackend& backend) {
    const bool named = !options.publish.device.empty() || !options.publish.any();
    return meterName(options.publish.device, options.port,
                     named ? std::nullopt : usbSerialNumberOf(backend, options.port));
}

std::string meterSaid(const MeterName& meter) {
    std::string said = "publishing as " + meterNameText(meter);
    if (meter.origin != MeterName::Origin::given) {
        said += " (--device NAME names the meter otherwise)";
    }
    return said;
}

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
    LibSerialBackend backend;
    std::vector<std::unique_ptr<ReadingSink>> sinks;
    try {
        const MeterName meter = meterOf(options, backend);
        sinks = makeSinks(options, meter);
        if (!sinks.empty()) {
            err << "kelvaro-cli record: " << meterSaid(meter) << std::endl;
        }
    } catch (const std::exception& e) {  // bad settings, or a queue that cannot be opened
        err << "kelvaro-cli record: " << e.what() << "\n";
        return 2;
    }
    const SystemClock clock;
    try {
        const int baud =
            options.baud ? *options.baud : configuredBaudRate(configPath(options.configPath));
        Recorder recorder(options, baud, backend, clock, out, err);
        for (auto& sink : sinks) {
            recorder.addSink(std::move(sink));
        }
        recorder.start();
        // The port's buffer is small and drops what comes while it is full: it is drained as
        // often as the window drains it, whatever the period.
        const auto period = std::chrono::milliseconds(AcquisitionDriver::drainEveryMs(baud));
        auto due = SteadyClock::now();
        try {
            while (!stop) {
                due += period;
                recorder.tick();
                sleepUntil(due, stop);
            }
        } catch (...) {
            recorder.finish();
            throw;
        }
        recorder.finish();
        return 0;
    } catch (const std::exception& e) {
        err << "kelvaro-cli record: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace kelvaro::cli
