// `kelvaro-cli show trends` over a span of millennia: a readings CSV of two readings, one in 2027
// and one in 9999 (what a damaged year leaves), shown on WIDTH columns. The time axis must stay a
// few ticks whatever the span; prints, as its last line:
//   show trends 2027 to 9999: N ticks, N bytes in N s, RSS N MB
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "show_trends.h"
#include "text/help_option.h"
#include "views/readings_csv.h"

namespace {

constexpr const char* usage =
    "usage: kelvaro_show_trends_span [WIDTH]\n"
    "  Writes a readings CSV of two readings, in 2027 and in 9999, in a temporary folder, times\n"
    "  `kelvaro-cli show trends --width WIDTH` (1280 by default) on it, and removes the folder;\n"
    "  prints the ticks, the output's size, the time and the peak memory.\n";

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string row(const std::string& time) {
    return time + ",phase1,Star,230.1,5.0,30,,,1000,10,0,0,100,50,60\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || argc > 2) {
        (argc > 2 ? std::cerr : std::cout) << usage;
        return argc > 2 ? 2 : 0;
    }
    const std::string width = argc == 2 ? argv[1] : "1280";
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kelvaro-span-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directory(folder);
    const auto csv = folder / "kelvaroReadings.csv";
    std::ofstream(csv, std::ios::binary)
        << kelvaro::readingsHeader << row("2027-01-04T10:00:00+01:00")
        << row("9999-06-01T10:00:00+02:00");
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = kelvaro::cli::runShowTrends({"--width", width, csv.string()}, out, err);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(folder);
    if (code != 0) {
        std::cerr << err.str();
        return 1;
    }
    const std::size_t ticks = nlohmann::json::parse(out.str())["timeTicks"].size();
    std::printf("show trends 2027 to 9999: %zu ticks, %zu bytes in %.3f s, RSS %.0f MB\n", ticks,
                out.str().size(), seconds, peakResidentMegabytes());
    return 0;
}
