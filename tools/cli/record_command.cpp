#include "record_command.h"

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "config/app_config.h"
#include "record_options.h"
#include "recorder.h"

namespace kelvaro::cli {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::duration pollPeriod(std::int64_t periodSeconds) {
    return periodSeconds > 0 ? SteadyClock::duration(std::chrono::seconds(periodSeconds))
                             : std::chrono::milliseconds(16);  // as often as a display frame
}

// Sleeps in short steps, so that Ctrl-C is answered within a twentieth of a second.
void sleepUntil(SteadyClock::time_point due, const std::atomic<bool>& stop) {
    while (!stop && SteadyClock::now() < due) {
        std::this_thread::sleep_for(std::min<SteadyClock::duration>(due - SteadyClock::now(),
                                                                    std::chrono::milliseconds(50)));
    }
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
    const SystemClock clock;
    try {
        const int baud =
            options.baud ? *options.baud : configuredBaudRate(configPath(options.configPath));
        Recorder recorder(options, baud, backend, clock, out, err);
        recorder.start();
        const auto period = pollPeriod(options.periodSeconds);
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
