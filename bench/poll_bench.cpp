// The poll pipeline (boundary rule, trace, parser, history) on reads as a port delivers them,
// next to a plain memchr pass over the same bytes as the physical reference. Each poll benchmark
// also counts the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "acquisition/acquisition_loop.h"

namespace {
std::atomic<std::size_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// The replaced pair is malloc and free; GCC, seeing free where the library's new was, would warn.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using kelvaro::AcquisitionLoop;

const std::string starFrame =
    "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
    "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
    "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

// Delivers the reads in turn, over and over.
class RepeatingPort : public kelvaro::PollPort {
  public:
    explicit RepeatingPort(std::vector<std::string> reads) : reads_(std::move(reads)) {}
    int inputWaiting() override { return static_cast<int>(reads_[next_].size()); }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        const std::string& read = reads_[next_];
        next_ = (next_ + 1) % reads_.size();
        std::memcpy(into.data(), read.data(), read.size());
        return read.size();
    }

  private:
    std::vector<std::string> reads_;
    std::size_t next_ = 0;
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

// One iteration polls each read once; framesDecoded is how many frames that decodes.
void runPolls(benchmark::State& state, const std::vector<std::string>& reads, double framesDecoded,
              kelvaro::FramesTaken taken = kelvaro::FramesTaken::newest) {
    kelvaro::Phases phases;
    kelvaro::TraceText trace;
    // The trace only grows: room for it up front, so that its rare doublings are not counted,
    // and written once, so that the pages it grows into are not first faulted in while timed:
    // in a short run those faults were most of the figure (2.8 µs a frame against 0.7).
    for (auto [text, room] : {std::pair{&trace.rawText, std::size_t{64} << 20},
                              std::pair{&trace.timestampedText, std::size_t{128} << 20}}) {
        text->resize(room);
        text->clear();
    }
    const kelvaro::FixedClock clock({2024, 5, 2, 14, 3, 7});
    AcquisitionLoop loop(phases, trace, clock, taken);
    RepeatingPort port(reads);
    std::size_t bytes = 0;
    for (const auto& read : reads) {
        bytes += read.size();
    }
    // Warm up: the buffers reach their working size and the history fills.
    for (int i = 0; i < 64; ++i) {
        for (std::size_t r = 0; r < reads.size(); ++r) {
            loop.readingDataFromComPort(&port);
        }
    }
    const std::size_t allocationsBefore = allocations.load();
    for (auto _ : state) {
        for (std::size_t r = 0; r < reads.size(); ++r) {
            loop.readingDataFromComPort(&port);
        }
        // Keep the trace within the room reserved for it over millions of polls.
        if (trace.timestampedText.size() > (std::size_t{64} << 20)) {
            trace.rawText.clear();
            trace.timestampedText.clear();
        }
    }
    const std::size_t allocationsMade = allocations.load() - allocationsBefore;
    benchmark::DoNotOptimize(phases.lastIndex);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * framesDecoded, benchmark::Counter::kIsRate);
    state.counters["allocs/poll"] = static_cast<double>(allocationsMade) /
                                    static_cast<double>(state.iterations() * reads.size());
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
    runPolls(s, {starFrame}, 1.0);
}
// A frame in two reads, cut inside its second line: two polls, one frame.
void BM_PollFrameInTwoReads(benchmark::State& s) {
    const std::size_t cut = starFrame.find('B') + 20;
    runPolls(s, {starFrame.substr(0, cut), starFrame.substr(cut)}, 1.0);
}
// A slow line whose frames keep their phase with the polls: every read runs from inside the
// third line of one frame to the same place of the next, so each poll completes the carried
// frame and carries the next.
void BM_PollReadEndingInLineC(benchmark::State& s) {
    const std::size_t k = starFrame.find('C') + 10;
    runPolls(s, {starFrame.substr(k) + starFrame.substr(0, k)}, 1.0);
}
// The window decodes only the newest frame of a read: one frame a poll, however many it holds.
void BM_Poll4KiBOfFrames(benchmark::State& s) {
    runPolls(s, {fourKiBOfFrames}, 1.0);
}
// The recorder decodes every whole frame of the read: 21 a poll.
void BM_Record4KiBOfFrames(benchmark::State& s) {
    runPolls(s, {fourKiBOfFrames}, 21.0, kelvaro::FramesTaken::every);
}
void BM_Poll4KiBWithoutFrame(benchmark::State& s) {
    runPolls(s, {fourKiBWithoutFrame}, 0.0);
}
void BM_MemchrOneFrame(benchmark::State& s) {
    memchrPass(s, starFrame);
}
void BM_Memchr4KiB(benchmark::State& s) {
    memchrPass(s, fourKiBOfFrames);
}

BENCHMARK(BM_PollOneFrame);
BENCHMARK(BM_PollFrameInTwoReads);
BENCHMARK(BM_PollReadEndingInLineC);
BENCHMARK(BM_Poll4KiBOfFrames);
BENCHMARK(BM_Record4KiBOfFrames);
BENCHMARK(BM_Poll4KiBWithoutFrame);
BENCHMARK(BM_MemchrOneFrame);
BENCHMARK(BM_Memchr4KiB);

}  // namespace

BENCHMARK_MAIN();
