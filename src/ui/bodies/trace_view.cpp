#include "bodies/trace_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kelvaro::ui {

namespace {

constexpr int padding = 4;

QString shown(const std::string& line) {
    // A carriage return the device sent ends the line on screen; the copy keeps it.
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    return QString::fromLatin1(line.data(),
                               static_cast<qsizetype>(line.size() - (carriageReturn ? 1 : 0)));
}

}  // namespace

TraceView::TraceView(const TempoData& trace, QWidget* parent)
    : QAbstractScrollArea(parent), trace_(trace) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    updateRanges();
}

int TraceView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

// A fixed font's advance may fall between pixels: columns are placed with its fraction.
qreal TraceView::charWidth() const {
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
}

int TraceView::linesInView() const {
    return std::max(1, viewport()->height() / lineHeight());
}

std::uint64_t TraceView::topLine() const {
    return static_cast<std::uint64_t>(std::max(0, verticalScrollBar()->value()));
}

void TraceView::setForm(TraceForm form) {
    if (form == form_) {
        return;
    }
    form_ = form;
    anchor_ = cursor_ = {};  // the columns differ between the two texts
    refresh();
}

void TraceView::refresh() {
    updateRanges();
    viewport()->update();
}

// The vertical bar counts lines, so that its range holds a year of trace; the horizontal one
// counts pixels up to the longest line.
void TraceView::updateRanges() {
    const std::uint64_t lines = trace_.lineCount();
    const std::uint64_t inView = static_cast<std::uint64_t>(linesInView());
    const std::uint64_t lastTop = lines > inView ? lines - inView : 0;
    verticalScrollBar()->setPageStep(linesInView());
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(lastTop, INT_MAX)));
    const auto width =
        static_cast<std::int64_t>(trace_.journal() ? trace_.journal()->longestLine(form_) : 0) *
            charWidth() +
        2 * padding;
    const int room = viewport()->width();
    horizontalScrollBar()->setPageStep(room);
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(charWidth())));
    horizontalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<std::int64_t>(width - room, 0, INT_MAX)));
}

const std::vector<std::string>& TraceView::linesFrom(std::uint64_t first, std::size_t count) const {
    const std::uint64_t inTrace = trace_.lineCount();
    if (window_.form != form_ || window_.first != first || window_.count != count ||
        window_.linesInTrace != inTrace) {
        window_ = {form_, first, inTrace, count, trace_.lines(first, count, form_)};
    }
    return window_.lines;
}

void TraceView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = lineHeight();
    const qreal width = charWidth();
    const int left = padding - horizontalScrollBar()->value();
    const std::uint64_t top = topLine();
    const auto& lines = linesFrom(top, static_cast<std::size_t>(linesInView()) + 1);
    const Place from = std::min(anchor_, cursor_);
    const Place to = std::max(anchor_, cursor_);
    const QPalette colors = palette();
    painted_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::uint64_t line = top + i;
        const int y = static_cast<int>(i) * height;
        const QString text = shown(lines[i]);
        const QPoint baseline(left, y + fontMetrics().ascent());
        painter.setPen(colors.color(QPalette::Text));
        painter.drawText(baseline, text);
        if (hasSelection() && from.line <= line && line <= to.line) {
            // The line feed of a line selected through its end shows as one more cell.
            const int first = line == from.line ? from.column : 0;
            const int last = line == to.line ? to.column : static_cast<int>(text.size()) + 1;
            const QRectF selected(left + first * width, y, (last - first) * width, height);
            painter.fillRect(selected, colors.brush(QPalette::Highlight));
            painter.save();
            painter.setClipRect(selected);
            painter.setPen(colors.color(QPalette::HighlightedText));
            painter.drawText(baseline, text);
            painter.restore();
        }
        if (y < viewport()->height()) {
            painted_ << text;
        }
    }
}

void TraceView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
    emit laidOut();
}

TraceView::Place TraceView::placeAt(QPoint point) const {
    const std::uint64_t lines = trace_.lineCount();
    if (lines == 0) {
        return {};
    }
    const int row = std::clamp(point.y() / lineHeight(), 0, linesInView() - 1);
    const std::uint64_t line = std::min(topLine() + static_cast<std::uint64_t>(row), lines - 1);
    const auto& shownLines = linesFrom(topLine(), static_cast<std::size_t>(linesInView()) + 1);
    const std::uint64_t at = line - topLine();
    const int length = at < shownLines.size() ? static_cast<int>(shown(shownLines[at]).size()) : 0;
    const int x = point.x() + horizontalScrollBar()->value() - padding;
    const int column = static_cast<int>(std::floor(x / charWidth() + 0.5));
    return {line, std::clamp(column, 0, length)};
}

void TraceView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    cursor_ = placeAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        anchor_ = cursor_;
    }
    viewport()->update();
}

// A drag past the top or the bottom scrolls on, as a user's scroll.
void TraceView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint point = event->position().toPoint();
    if (point.y() < 0) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() >= viewport()->height()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    cursor_ = placeAt(point);
    viewport()->update();
}

void TraceView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        offerSelection();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TraceView::offerSelection() {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelection()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void TraceView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->key() == Qt::Key_Home) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->key() == Qt::Key_End) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TraceView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction("Copy", this, &TraceView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addAction("Select all", this, &TraceView::selectAll)->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void TraceView::select(Place from, Place to) {
    anchor_ = from;
    cursor_ = to;
    viewport()->update();
}

// To the end of the text, its last line feed included.
void TraceView::selectAll() {
    select({}, {trace_.lineCount(), 0});
    offerSelection();
}

QString TraceView::selectedText() const {
    const Place from = std::min(anchor_, cursor_);
    const Place to = std::max(anchor_, cursor_);
    if (from == to) {
        return {};
    }
    const std::uint64_t count = std::min(to.line - from.line + 1, copiedLinesAtMost);
    const auto lines = trace_.lines(from.line, static_cast<std::size_t>(count), form_);
    QString text;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t line = from.line + i;
        QString whole = i < lines.size() ? QString::fromLatin1(lines[i]) : QString();
        if (line == to.line) {
            whole.truncate(to.column);
        }
        if (line == from.line) {
            whole.remove(0, from.column);
        }
        text += whole;
        if (line != to.line) {
            text += '\n';
        }
    }
    return text;
}

void TraceView::copy() {
    if (!hasSelection()) {
        return;
    }
    QApplication::clipboard()->setText(selectedText());
    const Place from = std::min(anchor_, cursor_);
    const Place to = std::max(anchor_, cursor_);
    // A selection that ends at the start of a line holds none of it.
    const std::uint64_t selected =
        from.line == to.line ? 1 : to.line - from.line + (to.column > 0 ? 1 : 0);
    if (selected > copiedLinesAtMost) {
        emit copyCut(copiedLinesAtMost, selected);
    }
}

}  // namespace kelvaro::ui
