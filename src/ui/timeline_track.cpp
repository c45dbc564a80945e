/*
 * Draws the recording as a bar with one flag per pixel column and turns mouse positions into
 * cursor jumps. findCovered fills covered_ when a recording opens or the width changes, and
 * paintEvent only reads it, so moving the cursor costs a repaint and no new scan of the store.
 * timeAt and xOf map between pixels and times over the same inset width; both need an open
 * recording, which the event handlers check with active() first.
 */
#include "timeline_track.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "recording_review.h"
#include "ui_style.h"
#include "views/timeline_coverage.h"

namespace kelvaro::ui {

namespace {

constexpr int inset = 6;  // room for the cursor at either end

}  // namespace

TimelineTrack::TimelineTrack(RecordingReview& review, QWidget* parent)
    : QWidget(parent), review_(review) {
    setMinimumHeight(24);
    setCursor(Qt::PointingHandCursor);
    setToolTip("Click or drag to move through the recording");
    connect(&review_, &RecordingReview::opened, this, [this] {
        findCovered();
        update();
    });
    connect(&review_, &RecordingReview::cursorMoved, this, qOverload<>(&QWidget::update));
}

// The share is clamped, so a drag past either end gives the first or last time. With a widget 412
// wide the track has 400 columns: x = 206 is a share of 0.5, and over a span of 1000 that is 500
// after the first time. Adding 0.5 rounds to the nearest unit.
std::int64_t TimelineTrack::timeAt(int x) const {
    const ReadingsStore& store = review_.recording()->store();
    const int width = std::max(1, this->width() - 2 * inset);
    const double share = std::clamp(static_cast<double>(x - inset) / width, 0.0, 1.0);
    const auto span = static_cast<double>(store.lastTime() - store.firstTime());
    return store.firstTime() + static_cast<std::int64_t>(share * span + 0.5);
}

int TimelineTrack::xOf(std::int64_t time) const {
    const ReadingsStore& store = review_.recording()->store();
    // At least 1, so that a recording whose first and last times are equal does not divide by
    // zero; its cursor lies at the left inset.
    const std::int64_t span = std::max<std::int64_t>(1, store.lastTime() - store.firstTime());
    const int width = std::max(1, this->width() - 2 * inset);
    return inset + static_cast<int>(static_cast<double>(time - store.firstTime()) * width / span);
}

void TimelineTrack::findCovered() {
    covered_.clear();
    // Besides having nothing to draw, a width of 2 * inset or less would give a zero or negative
    // column count, and a negative one turns huge as size_t.
    if (!review_.active() || width() <= 2 * inset) {
        return;
    }
    try {
        covered_ = timelineCoverage(review_.recording()->store(),
                                    static_cast<std::size_t>(width() - 2 * inset));
    } catch (const std::exception&) {
        // A store that cannot be read back is said when the cursor moves: the track stays bare.
    }
}

void TimelineTrack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    findCovered();
}

void TimelineTrack::paintEvent(QPaintEvent*) {
    if (!review_.active()) {
        return;
    }
    QPainter painter(this);
    const int middle = height() / 2;
    painter.fillRect(QRect(inset, middle - 4, width() - 2 * inset, 8), QColor(0xE0, 0xE0, 0xE0));
    const QColor held(0x60, 0x7D, 0x8B);
    // Joins neighbouring columns of the same state into one rectangle. Flags 1, 1, 0, 1 give a
    // rectangle 2 wide at inset and one 1 wide at inset + 3.
    for (std::size_t x = 0; x < covered_.size();) {
        std::size_t end = x;
        while (end < covered_.size() && covered_[end] == covered_[x]) {
            ++end;
        }
        if (covered_[x]) {
            painter.fillRect(
                QRect(inset + static_cast<int>(x), middle - 4, static_cast<int>(end - x), 8), held);
        }
        x = end;
    }
    // Drawn last so that it lies over the filled spans, 3 px wide with x in its middle.
    if (const auto at = review_.cursorTime()) {
        const int x = xOf(unixSeconds(*at));
        painter.fillRect(QRect(x - 1, 2, 3, height() - 4), orange);
    }
}

void TimelineTrack::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && review_.active()) {
        review_.jumpTo(timeAt(event->position().toPoint().x()));
    }
}

void TimelineTrack::mouseMoveEvent(QMouseEvent* event) {
    // A move event has no button of its own, so the held buttons are asked here, not button() as
    // for a press.
    if ((event->buttons() & Qt::LeftButton) != 0 && review_.active()) {
        review_.jumpTo(timeAt(event->position().toPoint().x()));
    }
}

}  // namespace kelvaro::ui
