// One line of text laid out once and drawn as often as needed. The toolkit's drawText and
// horizontalAdvance lay a text out again at every call: a label that measures its new text and
// then paints it shapes it twice a second, which was most of what a screen of values cost. This
// keeps the one layout, and draws it where and as the toolkit would have drawn the text in a
// rectangle, pixel for pixel.
#pragma once

#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class QPaintDevice;

namespace kelvaro::ui {

class PreparedText {
  public:
    // Laid out anew only when the text, the font or the device differ from the last call's.
    void prepare(const QString& text, const QFont& font, const QPaintDevice* device);

    const QString& text() const { return text_; }
    // As QFontMetrics::horizontalAdvance gives it for the same text and font.
    int width() const;
    // As QPainter::drawText(rect, flags, text), with the painter's pen and the prepared font;
    // flags are an alignment and, for a text the toolkit draws, its text flags.
    void draw(QPainter& painter, const QRectF& rect, int flags) const;

    // The part of rect where this text, drawn with flags, differs from the text before, drawn
    // the same way: only the figures that changed in "last frame 14:05:03". The whole rect when
    // unsure (another font, the text moved, a text the toolkit draws).
    QRect changedSince(const PreparedText& before, const QRect& rect, int flags) const;

  private:
    qreal xOffset(const QRectF& rect, int flags) const;
    // Tabs, line breaks and right-to-left text are left to the toolkit's own drawing.
    bool laidOutHere() const { return layout_ != nullptr; }

    QString text_;
    QFont font_;
    const QPaintDevice* device_ = nullptr;
    std::unique_ptr<QTextLayout> layout_;
};

}  // namespace kelvaro::ui
