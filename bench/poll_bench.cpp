// The poll pipeline (boundary rule, trace, parser, history) on reads as a port delivers them,
// next to a plain memchr pass over the same bytes as the physical reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "acquisition/acquisition_loop.h"

namespace {

using kelvaro::AcquisitionLoop;

const std::string starFrame =
    "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
    "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
    "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

// Delivers the same read at every poll.
class RepeatingPort : public kelvaro::PollPort {
  public:
    explicit RepeatingPort(std::string read) : read_(std::move(read)) {}
    int inputWaiting() override { return static_cast<int>(read_.size()); }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        std::memcpy(into.data(), read_.data(), read_.size());
        return read_.size();
    }

  private:
    std::string read_;
};

// About `size` bytes of whole frames, ending inside the first line of the next one, so that the
// last frame is found and decoded.
std::string manyFrames(std::size_t size) {
    const std::string nextStart = starFrame.substr(0, starFrame.find('\n') - 8);
    std::string read;
    while (read.size() + starFrame.size() + nextStart.size() <= size) {
        read += starFrame;
    }
    return read + nextStart;
}

std::string noFrame(std::size_t size) {
    std::string read;
    while (read.size() < size) {
        read += "2301,52,-15,1150,-300,";
    }
    return read.substr(0, size);
}

void runPolls(benchmark::State& state, const std::string& read, double framesPerRead) {
    kelvaro::Phases phases;
    kelvaro::TempoData trace;
    const kelvaro::FixedClock clock({2024, 5, 2, 14, 3, 7});
    AcquisitionLoop loop(phases, trace, clock);
    RepeatingPort port(read);
    std::size_t polls = 0;
    for (auto _ : state) {
        loop.readingDataFromComPort(&port);
        // The trace only grows; keep it from filling the machine's memory over millions of polls.
        if (++polls % 4096 == 0) {
            trace.rawText.clear();
            trace.timestampedText.clear();
        }
    }
    benchmark::DoNotOptimize(phases.lastIndex);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * read.size()));
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * framesPerRead, benchmark::Counter::kIsRate);
}

void memchrPass(benchmark::State& state, const std::string& read) {
    for (auto _ : state) {
        const char* at = read.data();
        const char* end = at + read.size();
        std::size_t lines = 0;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
            ++at;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * read.size()));
}

const std::string fourKiBOfFrames = manyFrames(4096);  // 21 frames and the start of the next
const std::string fourKiBWithoutFrame = noFrame(4096);

void BM_PollOneFrame(benchmark::State& s) {
    runPolls(s, starFrame, 1.0);
}
void BM_Poll4KiBOfFrames(benchmark::State& s) {
    runPolls(s, fourKiBOfFrames, static_cast<double>(fourKiBOfFrames.size() / starFrame.size()));
}
void BM_Poll4KiBWithoutFrame(benchmark::State& s) {
    runPolls(s, fourKiBWithoutFrame, 0.0);
}
void BM_MemchrOneFrame(benchmark::State& s) {
    memchrPass(s, starFrame);
}
void BM_Memchr4KiB(benchmark::State& s) {
    memchrPass(s, fourKiBOfFrames);
}

BENCHMARK(BM_PollOneFrame);
BENCHMARK(BM_Poll4KiBOfFrames);
BENCHMARK(BM_Poll4KiBWithoutFrame);
BENCHMARK(BM_MemchrOneFrame);
BENCHMARK(BM_Memchr4KiB);

}  // namespace

BENCHMARK_MAIN();
