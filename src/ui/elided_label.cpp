#include "elided_label.h"

#include <QPainter>
#include <QStyle>

namespace kelvaro::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Outside text (port names, library messages) is shown as it is, never as markup.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::showText(const QString& text, const QString& detail) {
    if (this->text() != text) {
        setText(text);
    }
    const QString tip = detail.isEmpty() ? text : text + "\n" + detail;
    if (toolTip() != tip) {
        setToolTip(tip);
    }
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// It may be as narrow as its first letters and "…": the room left by the rest of the bar.
QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("Conn…"))),
            full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), static_cast<int>(alignment() | Qt::AlignVCenter), shownText());
}

}  // namespace kelvaro::ui
