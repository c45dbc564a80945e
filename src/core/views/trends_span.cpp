/*
 * Keeps the shown span inside the run while the run grows and the user moves it. Each move works
 * out a wanted start and length and hands them to place, which alone sets from_, to_ and
 * following_. The user's moves also set or clear wholeRun_, which makes runIs stretch the span
 * rather than slide it.
 */
#include "views/trends_span.h"

#include <algorithm>
#include <cmath>

namespace kelvaro {

void TrendsSpan::runIs(std::int64_t first, std::int64_t end) {
    runFirst_ = first;
    runEnd_ = std::max(end, first + 1);
    if (wholeRun_) {
        place(runFirst_, std::max(runLength(), shortestSeconds));
    } else if (following_) {
        place(runEnd_ - length(), length());
    }
}

void TrendsSpan::place(std::int64_t from, std::int64_t length) {
    length = std::clamp(length, shortestSeconds, std::max(runLength(), shortestSeconds));
    // A run shorter than the shortest span is shown ending at its end.
    const std::int64_t earliest = std::min(runFirst_, runEnd_ - length);
    // For a run from 100 to 104 the length is 10 and earliest is 94, so the span is 94 to 104.
    from_ = std::clamp(from, earliest, runEnd_ - length);
    to_ = from_ + length;
    following_ = to_ == runEnd_;
}

void TrendsSpan::zoom(double factor, double share) {
    share = std::clamp(share, 0.0, 1.0);
    const auto wanted =
        static_cast<std::int64_t>(std::llround(static_cast<double>(length()) * factor));
    // Clamped before place does it, since the start depends on it: halving 12 s around the middle
    // gives 10 s, and a start worked out for 6 s would shift the middle by 2 s.
    const std::int64_t length =
        std::clamp(wanted, shortestSeconds, std::max(runLength(), shortestSeconds));
    const double anchor = static_cast<double>(from_) + share * static_cast<double>(this->length());
    wholeRun_ = false;
    place(static_cast<std::int64_t>(std::llround(anchor - share * static_cast<double>(length))),
          length);
}

void TrendsSpan::pan(std::int64_t seconds) {
    wholeRun_ = false;
    place(from_ + seconds, length());
}

void TrendsSpan::show(std::int64_t from, std::int64_t to) {
    wholeRun_ = false;
    const std::int64_t length = std::max(to - from, shortestSeconds);
    // A short span keeps its middle where it was asked for.
    place(from - (length - (to - from)) / 2, length);
}

void TrendsSpan::showWholeRun() {
    wholeRun_ = true;
    place(runFirst_, std::max(runLength(), shortestSeconds));
}

void TrendsSpan::follow() {
    wholeRun_ = false;
    place(runEnd_ - length(), length());
}

}  // namespace kelvaro
