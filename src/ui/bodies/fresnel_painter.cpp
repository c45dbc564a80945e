#include "bodies/fresnel_painter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include "keyboard_rules.h"
#include "ui_style.h"

namespace kelvaro::ui {

namespace {

// One logical pixel wide: a hairline at 1x, and as many device pixels as the device has to a
// logical one beyond, where a hairline is too thin to be seen.
QPen phasorPen(QColor colour, qreal devicePixelRatio) {
    QPen pen(colour, devicePixelRatio > 1 ? devicePixelRatio : 0);
    pen.setCosmetic(true);
    return pen;
}

// A label that would lie across the frame's right or bottom line moves to the nearer side of
// it, so that the line never runs through its letters: past the frame there is room for it.
QRectF clearOfFrame(QRectF label, int side) {
    constexpr double gap = 3;
    const auto clear = [](double start, double length, double line) {
        if (start >= line || start + length <= line) {
            return start;
        }
        const double inside = line - gap - length;
        const double outside = line + gap;
        return line - start > start + length - line ? inside : outside;
    };
    label.moveLeft(clear(label.left(), label.width(), side));
    label.moveTop(clear(label.top(), label.height(), side));
    return label;
}

}  // namespace

FresnelDiagram::FresnelDiagram(const Phases& phases, QWidget* parent)
    : QWidget(parent), phases_(phases) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSide(static_cast<int>(diagramSize));
}

// The surface is the square and room past its frame: the frame's last lines stand at the side,
// and a label near the right or bottom edge runs past it, unclipped.
void FresnelDiagram::setSide(int side) {
    if (side != side_) {
        side_ = side;
        setFixedSize(side + labelWidth, side + labelHeight);
        update();
    }
}

void FresnelDiagram::setChoices(const std::string& voltageMode, const FresnelShowFlags& flags) {
    voltageMode_ = voltageMode;
    flags_ = flags;
    update();
}

// It paints its own ground, so that a new second repaints the diagram alone, not the screen
// behind it.
void FresnelDiagram::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    paintDiagram(painter);
}

void FresnelDiagram::paintDiagram(QPainter& painter) const {
    const int side = side_;
    const double scale = side / diagramSize;
    const auto point = [scale](CanvasPoint p) { return QPointF(p.x * scale, p.y * scale); };
    // The frame's hairlines, filled as the one-pixel rectangles they are: a vertical line was
    // drawn a pixel at a time.
    for (const QRect& line : {QRect(0, 0, 1, side + 1), QRect(0, 0, side + 1, 1),
                              QRect(side, 0, 1, side + 1), QRect(0, side, side + 1, 1)}) {
        painter.fillRect(line, Qt::black);
    }

    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1;
    QFont font = painter.font();
    font.setPixelSize(labelPixelSize);
    painter.setFont(font);
    for (const Phasor& phasor : fresnelPhasors(phases_, voltageMode_, flags_)) {
        painter.setPen(phasorPen(QColor::fromRgba(phasor.colour), ratio));
        painter.drawLine(point(phasor.start), point(phasor.end));
        if (phasor.labelCorner) {
            painter.setPen(Qt::black);
            paintLabel(painter, QString::fromStdString(phasor.label), point(*phasor.labelCorner));
        }
    }
}

// The labels keep their texts from one second to the next: on the screen, each is laid out
// once. A picture being saved lays them out on its own device.
void FresnelDiagram::paintLabel(QPainter& painter, const QString& label, QPointF corner) const {
    constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    if (painter.device() != this) {
        painter.drawText(clearOfFrame(QRectF(corner, painter.fontMetrics().size(0, label)), side_),
                         flags, label);
        return;
    }
    Label& shown = labels_[label];  // a few: one a phasor
    if (shown.font != painter.font() || shown.size.isEmpty()) {
        shown.font = painter.font();
        shown.size = painter.fontMetrics().size(0, label);
    }
    shown.text.prepare(label, shown.font, this);
    shown.text.draw(painter, clearOfFrame(QRectF(corner, shown.size), side_), flags);
}

void FresnelDiagram::contextMenuEvent(QContextMenuEvent* event) {
    emit imageMenuAsked(event->globalPos());
}

PhaseCheckBox::PhaseCheckBox(QWidget* parent) : QWidget(parent) {
    setFixedSize(22, 22);
    setFocusPolicy(Qt::TabFocus);
    markTakesSpace(*this);
    setCursor(Qt::PointingHandCursor);
}

void PhaseCheckBox::setChecked(bool checked) {
    if (checked != checked_) {
        checked_ = checked;
        update();
    }
}

QColor PhaseCheckBox::fillColour() const {
    return pressed_ || hovered_ || keyboardFocus_ ? QColor(Qt::black) : orange;
}

void PhaseCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(fillColour(), 2));
    painter.setBrush(checked_ ? fillColour() : QColor(Qt::white));
    painter.drawRoundedRect(box, 2, 2);
    if (checked_) {
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF mark[] = {{box.left() + 4, box.center().y()},
                                {box.center().x() - 1.5, box.bottom() - 4.5},
                                {box.right() - 3.5, box.top() + 4.5}};
        painter.drawPolyline(mark, 3);
    }
}

void PhaseCheckBox::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
    update();
}

void PhaseCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    if (rect().contains(event->position().toPoint())) {
        emit toggled();
    }
    update();
}

void PhaseCheckBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        emit toggled();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Black marks the box the keyboard is on: focus given as the window opens, or left after a
// click, would show a box as held that is not.
void PhaseCheckBox::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                     reason == Qt::ShortcutFocusReason;
    update();
}

void PhaseCheckBox::focusOutEvent(QFocusEvent*) {
    keyboardFocus_ = false;
    update();
}

void PhaseCheckBox::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void PhaseCheckBox::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

}  // namespace kelvaro::ui
