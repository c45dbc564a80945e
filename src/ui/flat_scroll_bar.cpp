#include "flat_scroll_bar.h"

#include <QHoverEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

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
               "QScrollBar::handle:vertical { min-height: 24px; }"
               "QScrollBar::handle:horizontal { min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: "
               "none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(track.name(), handle.name(), handleHeld.name());
}

FlatScrollBar::Look FlatScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // Darker while dragged or under the pointer, as the sheet's ":pressed" and ":hover".
    return {slider, isSliderDown() || (pointer_ && slider.contains(*pointer_))};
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
