#include "prepared_label.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>

namespace kelvaro::ui {

void fillGround(QPainter& painter, const QWidget& widget, const QRegion& region) {
    const QBrush ground = widget.palette().brush(widget.backgroundRole());
    for (const QRect& rect : region) {
        painter.fillRect(rect, ground);
    }
}

PreparedLabel::PreparedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // It paints its own ground, with the painter of its text: a new text repaints the label
    // alone, not what is behind it, and with one painter rather than two.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setTextFormat(Qt::PlainText);
    setText(text);
}

const PreparedText& PreparedLabel::prepared() const {
    prepared_.prepare(text(), font(), this);
    return prepared_;
}

int PreparedLabel::textWidth() const {
    return prepared().width();
}

// What the label's own painting would do differently: a selection, a frame, a picture, markup.
bool PreparedLabel::paintsAsLabel() const {
    constexpr Qt::TextInteractionFlags selecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return (textInteractionFlags() & selecting) || !isEnabled() || textFormat() != Qt::PlainText ||
           frameWidth() != 0 || wordWrap() || indent() > 0 || text().isEmpty();
}

void PreparedLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    fillGround(painter, *this, event->region());
    if (paintsAsLabel()) {
        painter.end();
        QLabel::paintEvent(event);
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(option.palette.color(foregroundRole()));
    const int m = margin();
    // A label expands tabs, as the toolkit draws them.
    prepared().draw(painter, contentsRect().adjusted(m, m, -m, -m),
                    static_cast<int>(alignment()) | Qt::TextExpandTabs);
}

}  // namespace kelvaro::ui
