/*
 * Lays a text out once in prepare(), which comes before the other calls, and lets width(), draw()
 * and changedSince() read that layout until the text, font or device changes. A null layout_ marks
 * an empty text or one left to the toolkit, which then measures and draws it from the same text
 * and font. The device is kept as a bare pointer for later font metrics, so it has to outlive
 * their use.
 */
#include "prepared_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace kelvaro::ui {

namespace {

bool oneSimpleLine(const QString& text) {
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return false;
        }
    }
    return !text.isRightToLeft();
}

// As the toolkit lays out a one-line text it is asked to draw in a rectangle: left to right, the
// trailing spaces counted, one line as wide as it needs.
std::unique_ptr<QTextLayout> layOut(const QString& text, const QFont& font,
                                    const QPaintDevice* device) {
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);  // the shaped glyphs stay for every later paint
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // So wide that the line does not break: lineAt(0) then holds the whole text, starting at x 0.
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

}  // namespace

void PreparedText::prepare(const QString& text, const QFont& font, const QPaintDevice* device) {
    if (device == device_ && text == text_ && font == font_) {
        return;
    }
    text_ = text;
    font_ = font;
    device_ = device;
    layout_ = oneSimpleLine(text) && !text.isEmpty() ? layOut(text, font, device) : nullptr;
}

int PreparedText::width() const {
    if (!laidOutHere()) {
        return QFontMetrics(font_, device_).horizontalAdvance(text_);
    }
    // Rounded to whole pixels like the toolkit's integer advance: 41.4 gives 41, 41.6 gives 42.
    return qRound(layout_->lineAt(0).horizontalAdvance());
}

void PreparedText::draw(QPainter& painter, const QRectF& rect, int flags) const {
    painter.setFont(font_);
    if (!laidOutHere()) {
        painter.drawText(rect, flags, text_);
        return;
    }
    const auto alignment = static_cast<Qt::Alignment>(flags);
    const QTextLine line = layout_->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    qreal yOffset = 0;
    // A line taller than rect gets a negative offset: 14 high in a rect of 10, centred, it starts
    // 2 above the top.
    if (alignment & Qt::AlignBottom) {
        yOffset = rect.height() - height;
    } else if (alignment & Qt::AlignVCenter) {
        yOffset = (rect.height() - height) / 2;
    }
    const qreal xOffset = this->xOffset(rect, flags);
    const QRectF bounds(rect.x() + xOffset, rect.y() + yOffset, line.naturalTextWidth(), height);
    // Text that fits is spared the save and restore; IntersectClip keeps whatever clip the painter
    // already had.
    const bool clipped = !(flags & Qt::TextDontClip) && !rect.contains(bounds);
    if (clipped) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(rect.x() + xOffset, rect.y() + yOffset));
    if (clipped) {
        painter.restore();
    }
}

// Reads layout_ unchecked, so callers test laidOutHere() first. With a width of 100 and an advance
// of 60, right gives 40 and centre 20; a wider text gives a negative offset.
qreal PreparedText::xOffset(const QRectF& rect, int flags) const {
    const qreal advance = layout_->lineAt(0).horizontalAdvance();
    if (flags & Qt::AlignRight) {
        return rect.width() - advance;
    }
    if (flags & Qt::AlignHCenter) {
        return (rect.width() - advance) / 2;
    }
    return 0;
}

QRect PreparedText::changedSince(const PreparedText& before, const QRect& rect, int flags) const {
    // Centred or right-aligned text shifts as a whole when its advance changes, so even its equal
    // characters need repainting.
    if (!laidOutHere() || !before.laidOutHere() || font_ != before.font_ ||
        xOffset(rect, flags) != before.xOffset(rect, flags)) {
        return rect;
    }
    const QString& was = before.text_;
    const QString& is = text_;
    const qsizetype shorter = std::min(was.size(), is.size());
    qsizetype prefix = 0;
    while (prefix < shorter && was[prefix] == is[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps a character from counting in both runs: "aa" to "aaa" has
    // prefix 2 and suffix 0. From "14:05:03" to "14:06:03" the prefix is 4 and the suffix 3, which
    // leaves the one figure at index 4.
    while (suffix < shorter - prefix &&
           was[was.size() - 1 - suffix] == is[is.size() - 1 - suffix]) {
        ++suffix;
    }
    const QTextLine old = before.layout_->lineAt(0);
    const QTextLine now = layout_->lineAt(0);
    const auto x = [](const QTextLine& line, qsizetype at) {
        return line.cursorToX(static_cast<int>(at));
    };
    const qreal left = std::min(x(old, prefix), x(now, prefix));
    const qreal oldEnd = x(old, was.size() - suffix);
    const qreal newEnd = x(now, is.size() - suffix);
    // The characters after the change stay where they were only when they start where they did.
    const qreal right =
        oldEnd == newEnd ? oldEnd : std::max(old.horizontalAdvance(), now.horizontalAdvance());
    // A glyph's ink may reach a little beyond its advance, and antialiasing a pixel further.
    const QFontMetricsF metrics(font_, device_);
    // A bearing is negative where ink overhangs, hence the minus signs: bearings of -1.5 and -0.5
    // with a height of 16 reach 2 + 1 = 3.
    const qreal reach =
        std::max({-metrics.minLeftBearing(), -metrics.minRightBearing(), metrics.height() / 8}) + 1;
    const qreal origin = rect.x() + xOffset(rect, flags);
    const qreal from = origin + left - reach;
    const qreal to = origin + right + reach;
    // Rounded outwards, and QRect's corner points are inclusive: 40.3 to 52.2 covers columns 40 to
    // 53.
    return QRect(QPoint(static_cast<int>(std::floor(from)), rect.top()),
                 QPoint(static_cast<int>(std::ceil(to)), rect.bottom()))
        .intersected(rect);
}

}  // namespace kelvaro::ui
