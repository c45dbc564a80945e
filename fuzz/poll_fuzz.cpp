// Drives the poll pipeline with arbitrary reads: the input is split into consecutive reads at
// each byte 0xFF that follows a byte 0xFE, and each read is one poll of one connected port.
// Besides the invariants of the history, it checks that a well-formed frame that ends a read,
// whether that read holds it whole or earlier reads hold its start, is decoded.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "acquisition/acquisition_loop.h"
#include "acquisition/frame_parser.h"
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

// The frame that the stream read so far ends with: its last four lines, when nothing but the
// start of a next first line follows them (no line feed, "B", "C" or "T"). Empty when there is
// no such frame or it is longer than a cut-off start may be.
std::span<const std::uint8_t> lastFrame(std::span<const std::uint8_t> stream) {
    const auto isMarker = [](std::uint8_t b) {
        return b == '\n' || b == 'B' || b == 'C' || b == 'T';
    };
    std::size_t end = stream.size();
    while (end > 0 && stream[end - 1] != '\n') {
        if (isMarker(stream[end - 1])) {
            return {};
        }
        --end;
    }
    std::size_t start = end;
    int lineFeeds = 0;
    while (start > 0 && !(stream[start - 1] == '\n' && lineFeeds == 4)) {
        lineFeeds += stream[start - 1] == '\n' ? 1 : 0;
        --start;
    }
    if (lineFeeds != 4 || end - start > kelvaro::AcquisitionLoop::maxCarry) {
        return {};
    }
    return stream.subspan(start, end - start);
}

// A frame as the device sends it: one "A", its first byte, and seven markers after it; the
// parser alone would also take a wiring letter "B" or a digit written "T".
bool deviceFrame(std::span<const std::uint8_t> frame) {
    const auto markers = std::count_if(frame.begin(), frame.end(), [](std::uint8_t b) {
        return b == '\n' || b == 'B' || b == 'C' || b == 'T';
    });
    return !frame.empty() && frame.front() == 'A' &&
           std::count(frame.begin(), frame.end(), 'A') == 1 && markers == 7 &&
           std::none_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b > 127; });
}

// The frame decodes alone into its four lines, and so must have been decoded by the poll.
void checkFrameDecoded(std::span<const std::uint8_t> frame, const kelvaro::Phases& phases) {
    if (!deviceFrame(frame)) {
        return;
    }
    kelvaro::Phases alone;
    try {
        kelvaro::saveThreePhasesData(alone, frame);
    } catch (const kelvaro::FormatError&) {
        return;
    }
    if (alone.sum.size() != 1) {
        return;
    }
    check(!phases.phase1.empty() && phases.phase1.back() == alone.phase1.back());
    check(!phases.phase2.empty() && phases.phase2.back() == alone.phase2.back());
    check(!phases.phase3.empty() && phases.phase3.back() == alone.phase3.back());
    check(!phases.sum.empty() && phases.sum.back() == alone.sum.back());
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
    std::vector<std::uint8_t> stream;
    for (const auto read : splitReads({data, size})) {
        stream.insert(stream.end(), read.begin(), read.end());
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
        if (!read.empty()) {
            checkFrameDecoded(lastFrame(stream), phases);
        }
    }
    return 0;
}
