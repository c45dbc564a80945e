// Drives the poll pipeline with arbitrary reads: the input is split into consecutive reads at
// each byte 0xFF that follows a byte 0xFE, and each read is one poll of one connected port.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "acquisition/acquisition_loop.h"
#include "errors.h"

namespace {

class FuzzPort : public kelvaro::PollPort {
  public:
    std::span<const std::uint8_t> read;
    int inputWaiting() override { return static_cast<int>(read.size()); }
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override {
        const std::size_t count = std::min(into.size(), read.size());
        std::copy_n(read.begin(), count, into.begin());
        return count;
    }
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkHistory(const kelvaro::Phases& phases) {
    for (const auto* list : {&phases.phase1, &phases.phase2, &phases.phase3, &phases.sum}) {
        check(list->size() <= 21);
        for (const auto& record : *list) {
            check(record.angle >= 0 && record.angle < 360);
            check(record.deltaAngle >= 0 && record.deltaAngle < 360);
        }
    }
    check(phases.lastIndex >= -1 && phases.lastIndex <= 20);
}

std::vector<std::span<const std::uint8_t>> splitReads(std::span<const std::uint8_t> input) {
    std::vector<std::span<const std::uint8_t>> reads;
    std::size_t start = 0;
    for (std::size_t i = 1; i < input.size(); ++i) {
        if (input[i - 1] == 0xFE && input[i] == 0xFF) {
            reads.push_back(input.subspan(start, i - 1 - start));
            start = i + 1;
        }
    }
    reads.push_back(input.subspan(std::min(start, input.size())));
    return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvaro::Phases phases;
    kelvaro::TempoData trace;
    const kelvaro::FixedClock clock({2024, 5, 3, 0, 15, 9});
    kelvaro::AcquisitionLoop loop(phases, trace, clock);
    FuzzPort port;
    for (const auto read : splitReads({data, size})) {
        const std::size_t rawBefore = trace.rawText.size();
        const std::size_t stampedBefore = trace.timestampedText.size();
        port.read = read;
        try {
            loop.readingDataFromComPort(&port);
        } catch (const kelvaro::FormatError&) {
            // A malformed frame ends the poll; the invariants must hold all the same.
        }
        check(trace.rawText.size() >= rawBefore);
        check(trace.timestampedText.size() >= stampedBefore);
        check(loop.trameBuffer().empty() || loop.trameBuffer().front() == 'A');
        checkHistory(phases);
    }
    return 0;
}
