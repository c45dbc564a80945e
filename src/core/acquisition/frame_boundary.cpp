#include "acquisition/frame_boundary.h"

#include <array>

#include "acquisition/byte_words.h"

namespace kelvaro {

namespace {

constexpr std::array<bool, 256> separators = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'\n', 'B', 'C', 'T'}) {
        table[c] = true;
    }
    return table;
}();

// The separators that follow an "A", nearest first, one byte each: the lowest byte is the
// nearest. A frame's are line feed, B, line feed, C, line feed, T, line feed.
constexpr std::uint64_t frameSeparators = [] {
    constexpr unsigned char sequence[] = {'\n', 'B', '\n', 'C', '\n', 'T', '\n'};
    std::uint64_t word = 0;
    for (int i = markersAfterFrameStart - 1; i >= 0; --i) {
        word = word << 8 | sequence[i];
    }
    return word;
}();

constexpr std::uint64_t firstSeparators(int count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// Whether eight bytes hold nothing that the scan must look at: no "A" and no separator.
bool plainBytes(const std::uint8_t* at) {
    const std::uint64_t word = wordAt(at);
    return !holds(word, 'A') && !holds(word, '\n') && !holds(word, 'B') && !holds(word, 'C') &&
           !holds(word, 'T');
}

}  // namespace

// A backward scan that keeps the seven separators nearest after the current byte: at each "A"
// they say at once whether it begins a whole frame, the start of a cut-off one, or neither.
FrameStarts findFrameStarts(std::span<const std::uint8_t> bytes) {
    FrameStarts starts;
    std::uint64_t following = 0;  // the nearest separators after i, the nearest lowest
    int count = 0;                // how many separators follow i, up to eight
    // Where the separators after i stand, in a ring of the eight nearest: the frame's end is
    // the seventh of them.
    std::array<std::ptrdiff_t, 8> where{};
    unsigned seen = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(bytes.size()) - 1;
    while (i >= 0) {
        // Most of a frame is digits and commas: skip them eight at a time.
        if (i >= 7 && plainBytes(bytes.data() + i - 7)) {
            i -= 8;
            continue;
        }
        const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
        if (b == 'A') {
            if (count >= markersAfterFrameStart &&
                (following & firstSeparators(markersAfterFrameStart)) == frameSeparators) {
                starts.complete = i;
                starts.completeEnd =
                    static_cast<std::size_t>(where[(seen - markersAfterFrameStart) & 7]) + 1;
                break;
            }
            if (starts.cutOff < 0 && count < markersAfterFrameStart &&
                following == (frameSeparators & firstSeparators(count))) {
                starts.cutOff = i;
            }
        } else if (separators[b]) {
            following = following << 8 | b;
            count += count < 8;
            where[seen++ & 7] = i;
        }
        --i;
    }
    // A cut-off start inside the whole frame (an "A" in its last line) begins nothing.
    if (starts.cutOff >= 0 && static_cast<std::size_t>(starts.cutOff) < starts.completeEnd) {
        starts.cutOff = -1;
    }
    return starts;
}

}  // namespace kelvaro
