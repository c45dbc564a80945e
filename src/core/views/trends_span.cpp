#include "views/trends_span.h"

#include <algorithm>
#include <cmath>

namespace kelvaro {

void TrendsSpan::runIs(std::int64_t first, std::int64_t end) {
    runFirst_ = first;
    runEnd_ = std::max(end, first + 1);
    if (wholeRun_) {
        place(runFirst_, runLength());
    } else if (following_) {
        place(runEnd_ - length(), length());
    }
}

std::int64_t TrendsSpan::shortest() const {
    return std::min(shortestSeconds, runLength());
}

void TrendsSpan::place(std::int64_t from, std::int64_t length) {
    length = std::clamp(length, shortest(), runLength());
    from_ = std::clamp(from, runFirst_, runEnd_ - length);
    to_ = from_ + length;
    following_ = to_ == runEnd_;
}

void TrendsSpan::zoom(double factor, double share) {
    share = std::clamp(share, 0.0, 1.0);
    const auto wanted =
        static_cast<std::int64_t>(std::llround(static_cast<double>(length()) * factor));
    const std::int64_t length = std::clamp(wanted, shortest(), runLength());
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
    const std::int64_t length = std::max(to - from, shortest());
    // A short span keeps its middle where it was asked for.
    place(from - (length - (to - from)) / 2, length);
}

void TrendsSpan::showWholeRun() {
    wholeRun_ = true;
    place(runFirst_, runLength());
}

void TrendsSpan::follow() {
    wholeRun_ = false;
    place(runEnd_ - length(), length());
}

}  // namespace kelvaro
