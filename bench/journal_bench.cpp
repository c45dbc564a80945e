// What the trace journal costs: the bytes and the time of a frame's record, with and without
// its checksum, and the time the start takes to read a month's journal before it offers it
// (--month: a journal of a month at a frame a second, about 520 MB, made in a temporary folder).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "acquisition/journal_format.h"
#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "acquisition/trace_journals.h"
#include "files/crc32c.h"
#include "files/new_file.h"

namespace {

namespace fs = std::filesystem;

const std::string frame =
    "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10\n"
    "B,S,2298,48,-20,1050,-380,1045,-385,950,-80,10\n"
    "C,S,2305,50,-18,1100,-350,1090,-355,970,-79,10\n"
    "T,S,2301,150,-18,3300,-1030,3275,-1050,2907,-237,10\n";

std::span<const std::uint8_t> frameBytes() {
    return {reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()};
}

constexpr kelvaro::LocalTime at{2026, 12, 17, 22, 11, 0, 60};

struct Folder {
    fs::path path = fs::temp_directory_path() /
                    ("kelvaro-journal-bench-" + std::to_string(std::random_device{}()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

// A frame's record as the journal writes it now: made with its checksum, written in one piece.
void BM_JournalRecordWithChecksum(benchmark::State& state) {
    Folder folder;
    kelvaro::NewFile file = kelvaro::NewFile::create(folder.path / "run.ktrace");
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string record = kelvaro::journal::record(at, frameBytes());
        file.append(record);
        size = record.size();
    }
    state.counters["bytes_per_frame"] = static_cast<double>(size);
}

// The same as the journal of the earlier format made it: no checksum.
void BM_JournalRecordWithoutChecksum(benchmark::State& state) {
    Folder folder;
    kelvaro::NewFile file = kelvaro::NewFile::create(folder.path / "run.ktrace");
    const std::string withChecksum = kelvaro::journal::record(at, frameBytes());
    std::size_t size = 0;
    for (auto _ : state) {
        std::string record = withChecksum.substr(0, 14);
        record.append(frame);
        file.append(record);
        size = record.size();
    }
    state.counters["bytes_per_frame"] = static_cast<double>(size);
}

// The whole append of a frame to the trace, as the window makes it (with the index and the
// lengths of the lines that the Debug screen needs).
void BM_TraceJournalAppend(benchmark::State& state) {
    Folder folder;
    kelvaro::TraceJournal journal(folder.path / "run.ktrace", at);
    for (auto _ : state) {
        journal.append(frameBytes(), at);
    }
}

void BM_Crc32cOfAFrame(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvaro::crc32c(frameBytes()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}

BENCHMARK(BM_JournalRecordWithChecksum);
BENCHMARK(BM_JournalRecordWithoutChecksum);
BENCHMARK(BM_TraceJournalAppend);
BENCHMARK(BM_Crc32cOfAFrame);

// A month at a frame a second, written in large pieces, then read as the start reads it.
int month() {
    Folder folder;
    const fs::path path = folder.path / "trace-2026-11-17-221100-1.ktrace";
    constexpr std::uint64_t frames = 30ull * 24 * 3600;
    {
        std::ofstream out(path, std::ios::binary);
        out << kelvaro::journal::header(at);
        std::string piece;
        for (std::uint64_t n = 0; n < frames; ++n) {
            kelvaro::LocalTime time = at;
            time.second = static_cast<int>(n % 60);
            piece += kelvaro::journal::record(time, frameBytes());
            if (piece.size() > (1u << 20)) {
                out << piece;
                piece.clear();
            }
        }
        out << piece;
    }
    // Read once to warm the page cache, as a start right after the crash finds it.
    kelvaro::summarizeJournal(path);
    const auto start = std::chrono::steady_clock::now();
    const auto found = kelvaro::leftoverJournals(folder.path);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "recovery offer: a journal of " << fs::file_size(path) / 1'000'000 << " MB, "
              << (found.empty() ? 0 : found.front().summary.frames) << " frames, read in "
              << seconds << " s\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--month") == 0) {
        return month();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
