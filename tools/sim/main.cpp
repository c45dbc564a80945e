// kelvaro-sim: plays a Kelvaro device, writing its frames to a pseudo-terminal, a serial port or
// standard output.
#include <chrono>
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "config/app_config.h"
#include "errors.h"
#include "files/new_file.h"
#include "frame_log.h"
#include "output_port.h"
#include "sim_options.h"
#include "text/help_option.h"
#include "text/version_option.h"

namespace {

using namespace kelvaro::sim;
using Clock = std::chrono::steady_clock;

// Set by the signal handler and polled by sleepUntil(), Device::run() and, through a reference,
// the PacedWriter.
std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int) {
    stopRequested = true;
}

// Sleeps in slices of at most 50 ms so that a stop request is noticed soon. A time already past
// returns at once.
void sleepUntil(Clock::time_point due) {
    while (!stopRequested && Clock::now() < due) {
        std::this_thread::sleep_for(
            std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(50)));
    }
}

class Device {
  public:
    // The options are held by reference and must outlive the device. The faults get a generator
    // and seed of their own, so their draws do not disturb those of the measurements.
    Device(const SimOptions& options, int baud, OutputPort& output)
        : options_(options),
          generator_(options.wiring, options.periodMs, options.seed),
          faults_(options.faults, options.seed ^ 0x9E3779B97F4A7C15ull),
          writer_(output.fd(), baud, stopRequested),
          log_(options.logPath) {}

    void run() {
        const auto period = std::chrono::milliseconds(options_.periodMs);
        auto due = Clock::now();
        while (!stopRequested && !finished()) {
            sendFrame(period);
            // Counting from the previous due time, not from now, keeps the time spent writing from
            // adding up as drift. After a late frame the next ones follow without a pause until
            // the schedule is met again.
            due += period;
            sleepUntil(due);
        }
    }

  private:
    // Burst frames count too, and a count of 0 sends nothing.
    bool finished() const { return options_.count && sent_ >= *options_.count; }

    void sendFrame(Clock::duration period) {
        const FramePlan plan = faults_.plan(generator_.nextFrame());
        const std::string garbage = writer_.write(plan.garbage);
        std::string text;
        if (plan.splitAt > 0) {
            text = writer_.write(std::string_view(plan.frame).substr(0, plan.splitAt));
            // Half a period separates the two parts: 500 ms at the default period of 1000 ms.
            sleepUntil(Clock::now() + period / 2);
            text += writer_.write(std::string_view(plan.frame).substr(plan.splitAt));
        } else {
            text = writer_.write(plan.frame);
        }
        // The log gets what the writer returned, not what was planned, so dropped bytes are
        // missing there as well. Numbering starts at 1.
        log_.record(++sent_, plan.faults, garbage, text);
        // The extra frames bypass the injector, and each moves the measurements on by a full
        // period although no time passes. The count can cut a burst short.
        for (int extra = 0; extra < plan.burstFrames && !finished(); ++extra) {
            log_.record(++sent_, {Fault::burst}, "", writer_.write(generator_.nextFrame()));
        }
    }

    const SimOptions& options_;
    FrameGenerator generator_;
    FaultInjector faults_;
    PacedWriter writer_;
    FrameLog log_;
    std::int64_t sent_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    kelvaro::ignoreFileSizeSignal();  // a file size limit is then a failed write, said in words
    SimOptions options;
    if (kelvaro::asksForHelp({argv + 1, argv + argc})) {
        std::cout << simUsage;
        return 0;
    }
    if (kelvaro::asksForVersion({argv + 1, argv + argc})) {
        std::cout << kelvaro::versionLine("kelvaro-sim") << "\n";
        return 0;
    }
    try {
        options = parseSimOptions({argv + 1, argv + argc});
    } catch (const std::invalid_argument& e) {
        std::cerr << "kelvaro-sim: " << e.what() << "\n" << simUsage;
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // With SIGPIPE ignored, a reader that closes the pipe makes write() fail, and the error is
    // reported below.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const int baud = options.baud
                             ? *options.baud
                             : kelvaro::configuredBaudRate(kelvaro::configPath(options.configPath));
        const auto output = openOutput(options, baud);
        if (options.output == Output::pty) {
            // The flush lets a script that reads this through a pipe learn the path before frames
            // start.
            std::cout << output->path() << std::endl;
        }
        Device device(options, baud, *output);
        device.run();
        output->drain();
    } catch (const std::exception& e) {
        std::cerr << "kelvaro-sim: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
