#include "elided_label.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "prepared_label.h"

namespace kelvaro::ui {

ElidedLabel::ElidedLabel(Width width, QWidget* parent) : QWidget(parent), width_(width) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // It paints its own ground, in its bar's colour, with the painter of its text: a new text
    // repaints the label alone, with one painter rather than two.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ElidedLabel::showText(const QString& text, const QString& detail) {
    if (text_ != text) {
        PreparedText before = std::exchange(whole_, {});
        text_ = text;
        setAccessibleName(text);  // what a screen reader says of it, as of a label
        if (width_ == Width::ofText) {
            updateGeometry();
            update();
        } else {
            update(changedSince(before));
        }
    }
    const QString tip = detail.isEmpty() ? text : text + "\n" + detail;
    if (toolTip() != tip) {
        setToolTip(tip);
    }
}

// Elided only when it does not fit: the toolkit's eliding lays the text out many times over,
// which cost most of the status's repaint every second.
const PreparedText& ElidedLabel::shown() const {
    whole_.prepare(text_, font(), this);
    const int room = contentsRect().width();
    if (whole_.width() <= room) {
        return whole_;
    }
    elided_.prepare(fontMetrics().elidedText(text_, Qt::ElideRight, room), font(), this);
    return elided_;
}

// A status that says a new second repaints that second's figures, not the whole line: painting
// its glyphs was most of what the line cost.
QRect ElidedLabel::changedSince(const PreparedText& before) const {
    const QRect room = contentsRect();
    whole_.prepare(text_, font(), this);
    if (before.text().isEmpty() || before.width() > room.width() || whole_.width() > room.width()) {
        return rect();  // elided before or now
    }
    return whole_.changedSince(before, room, textFlags());
}

QString ElidedLabel::shownText() const {
    return shown().text();
}

int ElidedLabel::textFlags() const {
    return static_cast<int>(alignment_ | Qt::AlignVCenter);
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize ElidedLabel::sizeHint() const {
    if (width_ == Width::ofRoom) {
        return minimumSizeHint();
    }
    return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
}

// It may be as narrow as its first letters and "…": the room left by the rest of the bar.
QSize ElidedLabel::minimumSizeHint() const {
    const int narrowest = fontMetrics().horizontalAdvance(QStringLiteral("Conn…"));
    const int whole = width_ == Width::ofText ? fontMetrics().horizontalAdvance(text_) : narrowest;
    return {std::min(whole, narrowest), fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    fillGround(painter, *this, event->region());
    painter.setPen(palette().color(QPalette::WindowText));
    shown().draw(painter, contentsRect(), textFlags());
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

}  // namespace kelvaro::ui
