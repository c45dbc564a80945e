#include "flat_scroll_bar.h"

#include <QHoverEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kelvaro::ui {

FlatScrollBar::FlatScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    setStyleSheet(styleSheet());
    // It fills all of itself: a new position repaints the bar alone, not the frame behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    return QScrollBar::event(event);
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

void FlatScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // Darker while dragged or under the pointer, as the sheet's ":pressed" and ":hover".
    const bool held = isSliderDown() || (pointer_ && slider.contains(*pointer_));
    QPainter painter(this);
    painter.fillRect(rect(), track);
    painter.fillRect(slider, held ? handleHeld : handle);
}

}  // namespace kelvaro::ui
