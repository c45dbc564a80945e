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
#include <iterator>

#include "acquisition/trace_escapes.h"
#include "flat_scroll_bar.h"
#include "qt_text.h"
#include "ui_style.h"

namespace kelvaro::ui {

namespace {

// Pixels left of the text. The width counts it twice, for both sides, and placeAt() takes it off
// again before it finds a column.
constexpr int padding = 4;

// Latin-1 gives one character for each byte, so a column on screen is also an offset into the
// line, as selectedText() needs. "abc\r" shows 3 characters of its 4.
QString shown(const std::string& line) {
    // A carriage return the device sent ends the line on screen; the copy keeps it.
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    // The length is passed along, so a zero byte inside the line does not end it.
    return QString::fromLatin1(line.data(),
                               static_cast<qsizetype>(line.size() - (carriageReturn ? 1 : 0)));
}

}  // namespace

TraceView::TraceView(const TraceLines& trace, QWidget* parent)
    : QAbstractScrollArea(parent), trace_(trace) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBar(new FlatScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new FlatScrollBar(Qt::Horizontal));
    verticalScrollBar()->setSingleStep(1);
    updateRanges();
}

// At least 1, since heights are divided by it.
int TraceView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

// A fixed font's advance may fall between pixels: columns are placed with its fraction.
qreal TraceView::charWidth() const {
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
}

// Whole rows only: 205 pixels with lines of 20 give 10. Callers that also want the row cut off at
// the bottom add one.
int TraceView::linesInView() const {
    return std::max(1, viewport()->height() / lineHeight());
}

int TraceView::rowsPainted() const {
    return linesInView() + (wholeLinesOnly_ ? 0 : 1);
}

void TraceView::setWholeLinesOnly(bool wholeLinesOnly) {
    if (wholeLinesOnly != wholeLinesOnly_) {
        wholeLinesOnly_ = wholeLinesOnly;
        viewport()->update();
    }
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
    // The keys are line numbers and say nothing of the form, so text of the old form would be
    // found again.
    kept_.clear();
    // The longest line depends on the form, so the horizontal range is set anew. With an unchanged
    // line count this asks for no paint, hence the full update after it.
    refresh();
    viewport()->update();
}

// Only rows that had no line and now have one are painted again: lines never change once
// written, and a view away from the end needs no paint at all.
void TraceView::refresh() {
    const std::uint64_t before = shownCount_;
    shownCount_ = trace_.lineCount();
    updateRanges();
    const std::uint64_t top = topLine();
    const auto rows = static_cast<std::uint64_t>(rowsPainted());
    if (shownCount_ < before) {
        viewport()->update();
    } else if (shownCount_ > before && top + rows > before) {
        // From the row above the first new one: a break's mark before it stands on both.
        const int firstNew = std::max(0, static_cast<int>(before > top ? before - top : 0) - 1);
        viewport()->update(0, firstNew * lineHeight(), viewport()->width(),
                           viewport()->height() - firstNew * lineHeight());
    }
}

// The vertical bar counts lines, so that its range holds a year of trace; the horizontal one
// counts pixels up to the longest line.
void TraceView::updateRanges() {
    const std::uint64_t lines = trace_.lineCount();
    const std::uint64_t inView = static_cast<std::uint64_t>(linesInView());
    const std::uint64_t lastTop = lines > inView ? lines - inView : 0;
    verticalScrollBar()->setPageStep(linesInView());
    // The last top line still fills the view: 1000 lines with 40 in view give a maximum of 960.
    // The bar holds an int, hence the cap. A growing range leaves the value alone, so the view
    // stays at its place.
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(lastTop, INT_MAX)));
    const auto width =
        static_cast<std::int64_t>(trace_.longestLine(form_)) * charWidth() + 2 * padding;
    const int room = viewport()->width();
    horizontalScrollBar()->setPageStep(room);
    horizontalScrollBar()->setSingleStep(static_cast<int>(std::ceil(charWidth())));
    horizontalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<std::int64_t>(width - room, 0, INT_MAX)));
}

void TraceView::keepLines(std::uint64_t first, std::size_t count) {
    const std::uint64_t inTrace = trace_.lineCount();
    if (inTrace < linesWhenKept_) {
        kept_.clear();  // another trace
    }
    linesWhenKept_ = inTrace;
    const std::uint64_t end = std::min<std::uint64_t>(first + count, inTrace);
    // Let go of what lies more than a screen away, and of a run the view no longer touches.
    const std::uint64_t low = first > count ? first - count : 0;
    const std::uint64_t high = end + count;
    if (keptFirst_ > end || keptFirst_ + kept_.size() < first) {
        kept_.clear();
    }
    for (; !kept_.empty() && keptFirst_ < low; ++keptFirst_) {
        kept_.pop_front();
    }
    while (!kept_.empty() && keptFirst_ + kept_.size() > high) {
        kept_.pop_back();
    }
    if (kept_.empty()) {
        keptFirst_ = first;
    }
    if (first >= end) {
        return;
    }
    if (first < keptFirst_) {
        keepRead(first, static_cast<std::size_t>(keptFirst_ - first), true);
    }
    // Lines missing after the run are read with those after them, up to a screen past the
    // view: the lines a frame brings come into view one at a time, and a read walks from an
    // index entry.
    const std::uint64_t keptEnd = keptFirst_ + kept_.size();
    if (keptEnd < end) {
        const std::uint64_t readAhead = std::min(high, inTrace);
        keepRead(keptEnd, static_cast<std::size_t>(readAhead - keptEnd), false);
    }
}

// Lines read from the journal, laid out and kept before the run or after it. A read before it
// that gives fewer lines than asked (a damaged journal) starts the run again from what it gave.
void TraceView::keepRead(std::uint64_t first, std::size_t count, bool before) {
    const auto read = trace_.lines(first, count, form_);
    std::vector<Line> laidOut(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        laidOut[i].shown = shown(read[i]);
        laidOut[i].notStored = isNotStoredLine(read[i]);
        layOut(laidOut[i]);
    }
    if (before) {
        if (read.size() < count) {
            kept_.clear();
        }
        keptFirst_ = first;
    }
    kept_.insert(before ? kept_.begin() : kept_.end(), std::make_move_iterator(laidOut.begin()),
                 std::make_move_iterator(laidOut.end()));
}

void TraceView::layOut(Line& line) {
    const bool printableAscii = std::all_of(line.shown.begin(), line.shown.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (!rawFont_.isValid()) {
        rawFont_ = QRawFont::fromFont(font());
    }
    if (printableAscii && rawFont_.isValid()) {
        // Each character in its cell, where the selection and the columns place it.
        const QList<quint32> indexes = rawFont_.glyphIndexesForString(line.shown);
        const qreal cell = charWidth();
        QList<QPointF> positions;
        positions.reserve(indexes.size());
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            positions.append(QPointF(static_cast<qreal>(i) * cell, 0));
        }
        line.glyphs.setRawFont(rawFont_);
        line.glyphs.setGlyphIndexes(indexes);
        line.glyphs.setPositions(positions);
        return;
    }
    line.shaped.setText(line.shown);
    line.shaped.setTextFormat(Qt::PlainText);
    line.shaped.setPerformanceHint(QStaticText::AggressiveCaching);
    line.shaped.prepare(QTransform(), font());
}

void TraceView::drawLine(QPainter& painter, QPointF topLeft, const Line& line) const {
    if (line.glyphs.isEmpty()) {
        painter.drawStaticText(topLeft, line.shaped);
    } else {
        painter.drawGlyphRun(topLeft + QPointF(0, QFontMetricsF(font()).ascent()), line.glyphs);
    }
}

const TraceView::Line* TraceView::keptLine(std::uint64_t index) const {
    if (index < keptFirst_ || index - keptFirst_ >= kept_.size()) {
        return nullptr;
    }
    return &kept_[static_cast<std::size_t>(index - keptFirst_)];
}

// Only the rows the event asks for are painted: a scroll moves what is drawn already.
void TraceView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int height = lineHeight();
    const qreal width = charWidth();
    const int left = padding - horizontalScrollBar()->value();
    const std::uint64_t top = topLine();
    const int rows = linesInView() + 1;
    keepLines(top, static_cast<std::size_t>(rows));
    rows_.resize(static_cast<std::size_t>(rows));
    const Place from = std::min(anchor_, cursor_);
    const Place to = std::max(anchor_, cursor_);
    const QPalette colors = palette();
    const QRect area = event->rect();
    const int firstRow = std::max(0, area.top() / height);
    const int painted = rowsPainted();
    const int lastRow = std::min(painted - 1, area.bottom() / height);
    std::fill(rows_.begin() + std::min(painted, rows), rows_.end(), QString());
    breakRows_.resize(static_cast<std::size_t>(rows));
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::uint64_t line = top + static_cast<std::uint64_t>(row);
        const Line* kept = keptLine(line);
        rows_[static_cast<std::size_t>(row)] = kept ? kept->shown : QString();
        if (kept == nullptr) {
            continue;
        }
        const int y = row * height;
        if (line >= marked_.first && line - marked_.first < marked_.count) {
            painter.fillRect(QRect(0, y, viewport()->width(), height), markColor());
        }
        painter.setPen(kept->notStored ? faultColor() : colors.color(QPalette::Text));
        drawLine(painter, QPointF(left, y), *kept);
        if (hasSelection() && from.line <= line && line <= to.line) {
            // The line feed of a line selected through its end shows as one more cell.
            const int first = line == from.line ? from.column : 0;
            const int last = line == to.line ? to.column : static_cast<int>(kept->shown.size()) + 1;
            const QRectF selected(left + first * width, y, (last - first) * width, height);
            painter.fillRect(selected, colors.brush(QPalette::Highlight));
            painter.save();
            painter.setClipRect(selected);
            painter.setPen(colors.color(QPalette::HighlightedText));
            drawLine(painter, QPointF(left, y), *kept);
            painter.restore();
        }
    }
    paintBreaks(painter, top, firstRow, std::min(lastRow + 1, rows - 1));
}

// A mark stands on the top of its row and reaches half into the row above: both rows paint it.
void TraceView::paintBreaks(QPainter& painter, std::uint64_t top, int first, int last) {
    std::fill(breakRows_.begin() + first, breakRows_.begin() + last + 1, QString());
    const auto lines = static_cast<std::uint64_t>(last - first);
    for (const TraceBreak& gap :
         trace_.breaksWithin(top + static_cast<std::uint64_t>(first), lines)) {
        if (gap.line == 0 || gap.line >= trace_.lineCount()) {
            continue;
        }
        const int row = static_cast<int>(gap.line - top);
        const QString text = qtext(traceBreakText(gap));
        breakRows_[static_cast<std::size_t>(row)] = text;
        drawBreak(painter, row * lineHeight(), text);
    }
}

void TraceView::drawBreak(QPainter& painter, int y, const QString& text) const {
    const int width = viewport()->width();
    painter.save();
    painter.setPen(QPen(faultColor(), 2));
    painter.drawLine(0, y, width, y);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text);
    const int height = lineHeight();
    // Past the end of the longest line, where it hides no text, when the view is that wide.
    const int afterText =
        padding - horizontalScrollBar()->value() +
        static_cast<int>((static_cast<qreal>(trace_.longestLine(form_)) + 2) * charWidth());
    const int x = std::max(0, std::min(afterText, width - textWidth - 4 * padding));
    const QRect label(x, std::max(0, y - height / 2), textWidth + 2 * padding, height);
    painter.setPen(QPen(faultColor(), 1));
    painter.setBrush(palette().brush(QPalette::Base));
    painter.drawRoundedRect(label.adjusted(0, 0, -1, -1), 3, 3);
    painter.drawText(label, Qt::AlignCenter, text);
    painter.restore();
}

QColor TraceView::faultColor() {
    return {0xC6, 0x28, 0x28};
}

QStringList TraceView::paintedBreaks() const {
    QStringList marks;
    const int shownRows = static_cast<int>(paintedLines().size());
    for (int row = 0; row < shownRows && row < static_cast<int>(breakRows_.size()); ++row) {
        marks << breakRows_[static_cast<std::size_t>(row)];
    }
    return marks;
}

QStringList TraceView::paintedLines() const {
    QStringList lines;
    // Rounded up to count a row cut off at the bottom: 205 pixels with lines of 20 give 11.
    const int shownRows = (viewport()->height() + lineHeight() - 1) / lineHeight();
    for (int row = 0; row < shownRows && row < static_cast<int>(rows_.size()); ++row) {
        if (topLine() + static_cast<std::uint64_t>(row) >= trace_.lineCount()) {
            break;
        }
        lines << rows_[static_cast<std::size_t>(row)];
    }
    return lines;
}

// The vertical bar counts lines: the rows drawn move with their pixels, and only those coming
// into view are painted.
void TraceView::scrollContentsBy(int dx, int dy) {
    const int rows = static_cast<int>(rows_.size());
    if (dx != 0 || std::abs(dy) >= rows) {
        std::fill(rows_.begin(), rows_.end(), QString());
        std::fill(breakRows_.begin(), breakRows_.end(), QString());
        viewport()->update();
        return;
    }
    breakRows_.resize(rows_.size());
    if (dy > 0) {
        std::shift_right(rows_.begin(), rows_.end(), dy);
        std::shift_right(breakRows_.begin(), breakRows_.end(), dy);
    } else if (dy < 0) {
        std::shift_left(rows_.begin(), rows_.end(), -dy);
        std::shift_left(breakRows_.begin(), breakRows_.end(), -dy);
    }
    viewport()->scroll(0, dy * lineHeight());
    if (wholeLinesOnly_) {
        // The row cut at the bottom is left bare: moved up, its bare slice tops the rows that
        // came into view; moved down, a slice of a line stands there.
        const int inView = linesInView();
        const int first = dy < 0 ? inView + dy : inView;
        viewport()->update(0, first * lineHeight(), viewport()->width(), viewport()->height());
    }
    if (dy < 0) {
        // The mark of a break atop the first row that came in reaches into the row above it,
        // which was painted before the lines after the break were there.
        const int exposed = viewport()->height() + dy * lineHeight();
        const int row = std::max(0, exposed / lineHeight() - 1);
        viewport()->update(0, row * lineHeight(), viewport()->width(), 2 * lineHeight());
    }
}

void TraceView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        kept_.clear();
        rawFont_ = QRawFont();
    }
    QAbstractScrollArea::changeEvent(event);
}

void TraceView::resizeEvent(QResizeEvent* event) {
    // The base goes first, then the ranges for the new size, then the signal, so that its
    // receivers find the ranges up to date.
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
    int length = 0;
    // The length bounds the column. A line not painted yet is read for it, without being kept.
    if (const Line* kept = keptLine(line)) {
        length = static_cast<int>(kept->shown.size());
    } else if (const auto read = trace_.lines(line, 1, form_); !read.empty()) {
        length = static_cast<int>(shown(read.front()).size());
    }
    const int x = point.x() + horizontalScrollBar()->value() - padding;
    // Picks the nearest boundary between characters: with columns 8 pixels wide, x = 11 gives 1
    // and x = 12 gives 2.
    const int column = static_cast<int>(std::floor(x / charWidth() + 0.5));
    return {line, std::clamp(column, 0, length)};
}

void TraceView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    cursor_ = placeAt(event->position().toPoint());
    // With Shift the anchor stays, so the click extends the selection from where it began.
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
    // Taken after the scroll, so that the selection reaches the line that just came into view.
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
        // Unlike setValue(), triggerAction() emits actionTriggered, by which a listener can tell
        // the user's moves from the program's.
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

QColor TraceView::markColor() {
    return {0xFF, 0xE0, 0xB2};  // a light ground of the cursor's orange
}

void TraceView::markLines(FileLines lines) {
    if (lines != marked_) {
        marked_ = lines;
        viewport()->update();
    }
}

void TraceView::bringIntoView(FileLines lines) {
    const auto inView = static_cast<std::uint64_t>(linesInView());
    const std::uint64_t top = topLine();
    if (lines.first >= top && lines.first + lines.count <= top + inView) {
        return;
    }
    const std::uint64_t above = inView / 3;
    const std::uint64_t wanted = lines.first > above ? lines.first - above : 0;
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::uint64_t>(wanted, INT_MAX)));
}

void TraceView::select(Place from, Place to) {
    anchor_ = from;
    cursor_ = to;
    viewport()->update();
}

// To the end of the text, its last line feed included.
void TraceView::selectAll() {
    // The end is column 0 of the line after the last: three lines are selected from {0, 0} to {3,
    // 0}. An empty trace gives two equal places, so nothing is selected.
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
        // A line the read did not return counts as empty, as does the one past the end that
        // selectAll() names.
        QString whole = i < lines.size() ? QString::fromLatin1(lines[i]) : QString();
        if (line == to.line) {
            // The end is cut before the start, since both columns count from the start of the
            // whole line: columns 2 to 5 of "abcdef" go through "abcde" to "cde". The other way
            // round, the end would fall too late.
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
    // From {0, 0} to {100000, 0} is exactly 100000 lines, all of them copied, so nothing is
    // reported; one character more on the next line is.
    if (selected > copiedLinesAtMost) {
        emit copyCut(copiedLinesAtMost, selected);
    }
}

}  // namespace kelvaro::ui
