#include "bodies/line_motion.h"

#include <QEasingCurve>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace kelvaro::ui {

namespace {

// The ease-in-out of CSS: slow at both ends.
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment({0.42, 0}, {0.58, 1}, {1, 1});
    return curve;
}

}  // namespace

LineMotion::LineMotion(QScrollBar& bar, int durationMs, QObject* parent)
    : QObject(parent), bar_(bar), durationMs_(durationMs) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LineMotion::wake);
}

std::vector<int> LineMotion::stepTimes(int from, int to, int durationMs) {
    const QEasingCurve curve = easeInOut();
    const int lines = std::abs(to - from);
    std::vector<int> times;
    times.reserve(static_cast<std::size_t>(lines));
    int earliest = 0;
    // An animation cuts its value towards zero: going up, a line shows once the way covered
    // reaches it; going back, as soon as the way covered passes the line before.
    const bool up = to > from;
    const auto reaches = [&](int ms, int line) {
        const double covered = curve.valueForProgress(static_cast<double>(ms) / durationMs) * lines;
        return up ? covered >= line - 1e-9 : covered > line - 1 + 1e-9;
    };
    for (int line = 1; line <= lines; ++line) {
        // The first whole millisecond at which the value shown is this line.
        int low = earliest;
        int high = durationMs;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (reaches(middle, line)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        times.push_back(low);
        earliest = low;
    }
    return times;
}

std::vector<int> LineMotion::drawnTimes(int from, int to, int durationMs) {
    std::vector<int> times = stepTimes(from, to, durationMs);
    for (int& ms : times) {
        ms = std::min((ms + frameMs - 1) / frameMs * frameMs, durationMs);
    }
    return times;
}

void LineMotion::start(int to) {
    stop();
    from_ = bar_.value();
    to_ = to;
    if (from_ == to_) {
        return;
    }
    times_ = drawnTimes(from_, to_, durationMs_);
    clock_.start();
    wake();
}

void LineMotion::stop() {
    timer_.stop();
    times_.clear();
}

void LineMotion::setCurrentTime(int ms) {
    if (running()) {
        showTime(ms);
    }
}

void LineMotion::wake() {
    showTime(static_cast<int>(clock_.elapsed()));
}

void LineMotion::showTime(int ms) {
    const auto reached = std::upper_bound(times_.begin(), times_.end(), ms) - times_.begin();
    const int direction = to_ > from_ ? 1 : -1;
    // The value is shown while the motion still runs, so that what the bar tells of it is
    // known for the motion's own; the user may stop it meanwhile.
    if (ms >= durationMs_ || reached == static_cast<std::ptrdiff_t>(times_.size())) {
        bar_.setValue(to_);
        stop();
        return;
    }
    const int next = times_[static_cast<std::size_t>(reached)];
    bar_.setValue(from_ + direction * static_cast<int>(reached));
    if (running()) {
        timer_.start(next - ms);
    }
}

}  // namespace kelvaro::ui
