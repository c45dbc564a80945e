// Opening a recording: writes DAYS of simulated frames, one a second, as the trace CSV that the
// Debug screen saves (7 days is about 162 MB and 604,800 frames), then times reading it back
// into a readings store, as opening the file does. Prints the figures and, as its last line:
//   open recording: N days, N MB, N frames in N s (N frames that did not decode), RSS N MB
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "acquisition/trace.h"
#include "recordings/opened_recording.h"
#include "simulation/frame_generator.h"
#include "store/readings_store.h"
#include "text/help_option.h"
#include "text/timestamp.h"

namespace {

constexpr const char* usage =
    "usage: kelvaro_open_recording [DAYS]\n"
    "  Writes DAYS (7 by default) of simulated frames, one a second, as a trace CSV in a\n"
    "  temporary folder, times reading it back into a readings store, and removes the folder;\n"
    "  prints the figures.\n";

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || argc > 2) {
        (argc > 2 ? std::cerr : std::cout) << usage;
        return argc > 2 ? 2 : 0;
    }
    const long days = argc == 2 ? std::stol(argv[1]) : 7;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kelvaro-open-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(folder);
    const auto csv = folder / "kelvaroData-2026-12-01 09.14.csv";
    const long frames = days * 86'400;
    {
        std::ofstream out(csv, std::ios::binary);
        kelvaro::sim::FrameGenerator device(kelvaro::sim::Wiring::star, 1000, 1);
        const std::int64_t t0 = kelvaro::unixSeconds({2026, 12, 1, 9, 14, 0, 60});
        std::string text;
        for (long second = 0; second < frames; ++second) {
            const std::string frame = device.nextFrame();
            const std::string stamp =
                kelvaro::traceTimestamp(kelvaro::localTimeOf(t0 + second)) + ", ";
            text.clear();
            kelvaro::appendTraceLines(
                text, {reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()}, stamp);
            out << text;
        }
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(csv)) / 1e6;
    const double before = peakResidentMegabytes();
    const auto opening = std::chrono::steady_clock::now();
    kelvaro::RecordingContent content;
    {
        // As the window opens it: into a readings store in a temporary folder of its own.
        kelvaro::OpeningProgress progress;
        const kelvaro::OpenedRecording opened(csv, progress);
        content = opened.content();
    }
    const double seconds = secondsSince(opening);
    std::filesystem::remove_all(folder);
    std::printf("peak RSS before opening %.0f MB\n", before);
    std::printf(
        "open recording: %ld days, %.0f MB, %llu frames in %.2f s (%llu lines that could not be "
        "read), RSS %.0f MB\n",
        days, megabytes, static_cast<unsigned long long>(content.readings), seconds,
        static_cast<unsigned long long>(content.unreadable.count), peakResidentMegabytes());
    return 0;
}
