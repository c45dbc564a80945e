// Drives the poll pipeline with arbitrary reads: the input is split into consecutive reads at
// each byte 0xFF that follows a byte 0xFE, and each read is one poll of one connected port.
// Besides the invariants of the history, it checks that a well-formed frame that ends a read, or
// is followed only by the start of the next one, is decoded, whether that read holds it whole or
// earlier reads hold its start, and that a frame is stored whole or not at all.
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
    const std::size_t lines = phases.phase1.size();
    check(phases.phase2.size() == lines && phases.phase3.size() == lines &&
          phases.sum.size() == lines);
}

bool isSeparator(std::uint8_t b) {
    return b == '\n' || b == 'B' || b == 'C' || b == 'T';
}

// Whether the separators of the bytes after their first are the frame's sequence, or (when
// `whole` is false) a beginning of it shorter than seven.
bool separatorsInPlace(std::span<const std::uint8_t> bytes, bool whole) {
    static constexpr std::uint8_t sequence[] = {'\n', 'B', '\n', 'C', '\n', 'T', '\n'};
    std::size_t seen = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (!isSeparator(bytes[i])) {
            continue;
        }
        if (seen == std::size(sequence) || bytes[i] != sequence[seen]) {
            return false;
        }
        ++seen;
    }
    return whole ? seen == std::size(sequence) : seen < std::size(sequence);
}

bool oneLeadingA(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && bytes.front() == 'A' &&
           std::count(bytes.begin(), bytes.end(), 'A') == 1;
}

// The frame that the stream read so far ends with, when nothing but the start of a next frame
// follows it; empty when there is none or it is longer than a cut-off start may be.
std::span<const std::uint8_t> lastFrame(std::span<const std::uint8_t> stream) {
    const auto lastA = [](std::span<const std::uint8_t> bytes) {
        const auto at = std::find(bytes.rbegin(), bytes.rend(), 'A');
        return at == bytes.rend() ? bytes.size() : bytes.size() - 1 - (at - bytes.rbegin());
    };
    std::size_t end = stream.size();
    const std::size_t nextStart = lastA(stream);
    if (nextStart < end && separatorsInPlace(stream.subspan(nextStart), false)) {
        end = nextStart;
    }
    const std::size_t start = lastA(stream.first(end));
    if (start >= end) {
        return {};
    }
    const auto frame = stream.subspan(start, end - start);
    if (frame.back() != '\n' || frame.size() > kelvaro::AcquisitionLoop::maxCarry) {
        return {};
    }
    return frame;
}

// A frame as the device sends it: one "A", its first byte, and its seven separators in place.
bool deviceFrame(std::span<const std::uint8_t> frame) {
    return oneLeadingA(frame) && separatorsInPlace(frame, true) &&
           std::none_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b > 127; });
}

// The frame decodes alone into its four lines, and so must have been decoded by the poll.
void checkFrameDecoded(std::span<const std::uint8_t> frame, const kelvaro::Phases& phases) {
    if (frame.empty() || !deviceFrame(frame)) {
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
    kelvaro::TraceText trace;
    const kelvaro::FixedClock clock({2024, 5, 3, 0, 15, 9});
    kelvaro::AcquisitionLoop loop(phases, trace, clock);
    FuzzPort port;
    std::vector<std::uint8_t> stream;
    for (const auto read : splitReads({data, size})) {
        stream.insert(stream.end(), read.begin(), read.end());
        const std::size_t rawBefore = trace.rawText.size();
        const std::size_t stampedBefore = trace.timestampedText.size();
        port.read = read;
        loop.readingDataFromComPort(&port);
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
