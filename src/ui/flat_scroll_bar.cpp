#include "flat_scroll_bar.h"

#include <QHoverEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelvaro::ui {

FlatScrollBar::FlatScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    setStyleSheet(styleSheet());
    setAttribute(Qt::WA_Hover);
}

// Where the pointer is, from the hover events the bar repaints on: asking the display for the
// pointer at each paint would be a round trip.
bool FlatScrollBar::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            pointer_ = static_cast<QHoverEvent*>(event)->position().toPoint();
            break;
        case QEvent::HoverLeave:
            pointer_.reset();
            break;
        default:
            break;
    }
    const bool handled = QScrollBar::event(event);
    // It fills all of itself: a new position repaints the bar alone, not the frame behind it.
    // The style sheet's polish takes that back from a bar whose rule has a border, so it is
    // said again after each polish.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    return handled;
}

QString FlatScrollBar::styleSheet() {
    return QString(
               "QScrollBar { background: %1; border: none; }"
               "QScrollBar:vertical { width: 12px; }"
               "QScrollBar:horizontal { height: 12px; }"
               "QScrollBar::handle { background: %2; }"
               "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }"
               "QScrollBar::handle:vertical { min-height: %4px; }"
               "QScrollBar::handle:horizontal { min-width: %4px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: "
               "none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(track.name(), handle.name(), handleHeld.name(), QString::number(shortestHandle));
}

FlatScrollBar::Look FlatScrollBar::look() const {
    const QRect slider = handleRect();
    // Darker while dragged or under the pointer, as the sheet's ":pressed" and ":hover".
    return {slider, isSliderDown() || (pointer_ && slider.contains(*pointer_))};
}

// Where the sheet's style puts the handle: along the whole bar, as long as the page's share of
// the range and at least its shortest, placed as the value stands. Worked out here: asking the
// style builds a style option and matches the sheet's rules at each line the trace moves by,
// which cost more than painting the bar.
QRect FlatScrollBar::handleRect() const {
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? height() : width();
    const std::int64_t range = std::int64_t{maximum()} - minimum();
    int handleLength = length;
    if (range != 0) {
        handleLength = static_cast<int>(std::int64_t{pageStep()} * length / (range + pageStep()));
        if (handleLength < shortestHandle || range > std::numeric_limits<int>::max() / 2) {
            handleLength = shortestHandle;
        }
        handleLength = std::min(handleLength, length);
    }
    const int start = QStyle::sliderPositionFromValue(minimum(), maximum(), sliderPosition(),
                                                      length - handleLength, invertedAppearance());
    const QRect handle =
        vertical ? QRect(0, start, width(), handleLength) : QRect(start, 0, handleLength, height());
    return QStyle::visualRect(layoutDirection(), rect(), handle);
}

void FlatScrollBar::paintEvent(QPaintEvent*) {
    painted_ = look();
    QPainter painter(this);
    painter.fillRect(rect(), track);
    painter.fillRect(painted_->handle, painted_->held ? handleHeld : handle);
}

// The handle of a long trace moves by less than a pixel a line: a new value or range that
// leaves it where it was painted repaints nothing, and one that moves it repaints the track
// and handle between where it was and where it is, not the whole bar. A repaint already asked
// for paints the bar as it stands when it comes.
void FlatScrollBar::sliderChange(SliderChange change) {
    if (change == SliderOrientationChange || !painted_) {
        QScrollBar::sliderChange(change);
        return;
    }
    const Look now = look();
    if (now != *painted_) {
        update(now.handle.united(painted_->handle));
    }
}

}  // namespace kelvaro::ui
