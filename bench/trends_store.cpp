// The readings store over a month at a frame a second: fills 30 days of simulated frames (the
// simulator's slowly wandering values) through the decoder into the store and, beside it, into a
// trace journal, then times 50 zooms and pans of a 1280-column chart of the Trends screen's
// thirteen curves, from the whole month down to 10 s. Prints the figures and, as its last line:
//   trends store: 30 days: redraw N ms (max of 50 zooms and pans), opens in N ms, RSS N MB,
//   store N MB (journal N MB)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "acquisition/frame_parser.h"
#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "simulation/frame_generator.h"
#include "store/readings_store.h"
#include "text/help_option.h"
#include "views/limit_events.h"

namespace {

constexpr const char* usage =
    "usage: kelvaro_trends_store [DAYS]\n"
    "  Fills DAYS (30 by default) of frames, one a second, into the readings store and a trace\n"
    "  journal in a temporary folder, then times a chart's redraws; prints the figures.\n";

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return 0;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || argc > 2) {
        (argc > 2 ? std::cerr : std::cout) << usage;
        return argc > 2 ? 2 : 0;
    }
    const long days = argc == 2 ? std::stol(argv[1]) : 30;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kelvaro-trends-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(folder);
    const kelvaro::LocalTime start{2026, 12, 1, 9, 14, 0, 60};
    double redrawMax = 0;
    double first = 0;
    double storeMb = 0;
    double journalMb = 0;
    double rss = 0;
    {
        kelvaro::ReadingsStore store(folder / "run.readings");
        kelvaro::TraceJournal journal(folder / "run.ktrace", start);
        kelvaro::sim::FrameGenerator device(kelvaro::sim::Wiring::star, 1000, 1);
        kelvaro::FrameRecords records{};
        const auto filling = std::chrono::steady_clock::now();
        const long seconds = days * 86'400;
        const std::int64_t t0 = kelvaro::unixSeconds(start);
        for (long second = 0; second < seconds; ++second) {
            const std::string frame = device.nextFrame();
            const std::span<const std::uint8_t> bytes(
                reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
            kelvaro::decodeFrame(bytes, records);
            const kelvaro::LocalTime time = kelvaro::localTimeOf(t0 + second);
            journal.append(kelvaro::tracedLines(bytes), time);
            store.append(kelvaro::storedReadingOf(records, time));
        }
        std::printf("filled %ld days (%ld frames) in %.1f s\n", days, seconds,
                    millisecondsSince(filling) / 1000.0);

        // The Trends screen's curves: V, I, P and Q of each phase, and the sum's P.
        std::vector<std::size_t> series;
        for (std::size_t line = 0; line < 3; ++line) {
            for (const std::size_t column : {0, 1, 5, 6}) {
                series.push_back(kelvaro::seriesIndex({line, column}));
            }
        }
        series.push_back(kelvaro::seriesIndex({3, 5}));
        const std::int64_t whole = store.lastTime() + 1 - store.firstTime();
        std::mt19937 random(3);
        std::vector<double> times;
        std::int64_t span = whole;
        std::int64_t from = store.firstTime();
        for (int view = 0; view <= 50; ++view) {  // the opening, then 50 moves
            const auto drawing = std::chrono::steady_clock::now();
            const auto cells = store.columns(series, from, from + span, 1280);
            times.push_back(millisecondsSince(drawing));
            if (cells.size() != series.size()) {
                return 1;
            }
            // Zoom in by 2 to 4 around a point, or pan by a third, as a user would.
            if (view % 3 == 2 || span <= 10) {
                from += std::uniform_int_distribution<std::int64_t>(-span / 3, span / 3)(random);
                span = view % 9 == 8 ? whole : std::max<std::int64_t>(span, 10);
            } else {
                const std::int64_t next = std::max<std::int64_t>(10, span / (2 + view % 3));
                from += (span - next) / 2;
                span = next;
            }
            from = std::clamp(from, store.firstTime(), store.firstTime() + whole - span);
        }
        first = times.front();
        std::vector<double> moves(times.begin() + 1, times.end());
        redrawMax = *std::max_element(moves.begin(), moves.end());
        std::sort(moves.begin(), moves.end());
        std::printf(
            "1280 columns of 13 curves: opening on the whole run %.2f ms; then 50 zooms and "
            "pans: median %.2f ms, max %.2f ms\n",
            first, moves[moves.size() / 2], redrawMax);
        // Limit events over the whole run: the usual ±10 % of 230 V, then a band the simulated
        // voltages leave often.
        for (const auto& [low, high] : {std::pair{207.0, 253.0}, std::pair{229.0, 231.0}}) {
            kelvaro::QuantityLimits limits{};
            limits[0] = {low, high};
            const auto finding = std::chrono::steady_clock::now();
            const auto events = kelvaro::limitEvents(store, limits);
            std::printf(
                "limit events of the voltages at %.0f..%.0f V: %llu (newest %zu kept) in "
                "%.1f ms\n",
                low, high, static_cast<unsigned long long>(events.total), events.newest.size(),
                millisecondsSince(finding));
        }
        storeMb = static_cast<double>(store.bytesOnDisk()) / 1e6;
        journalMb = static_cast<double>(journal.end()) / 1e6;
        rss = residentMegabytes();
        std::printf("store %.1f bytes a reading, journal %.1f bytes a frame\n",
                    static_cast<double>(store.bytesOnDisk()) / static_cast<double>(seconds),
                    journalMb * 1e6 / static_cast<double>(seconds));
    }
    std::filesystem::remove_all(folder);
    std::printf(
        "trends store: %ld days: redraw %.1f ms (max of 50 zooms and pans), opens in "
        "%.1f ms, RSS %.0f MB, store %.0f MB (journal %.0f MB)\n",
        days, redrawMax, first, rss, storeMb, journalMb);
    return 0;
}
