// A plain-text label that lays each new text out once: the width it tells and the text it paints
// come from that one layout, where a label lays its text out again at every measure and every
// paint. While the user may select in it, or while it is disabled, it paints as a label does.
// It paints its own ground, as a label that fills its background.
#pragma once

#include <QLabel>

#include "prepared_text.h"

namespace kelvaro::ui {

// What the toolkit paints behind a widget that fills its background, painted by the widget's
// own painter.
void fillGround(QPainter& painter, const QWidget& widget, const QRegion& region);

class PreparedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit PreparedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The width of the text alone, as the font's metrics give it.
    int textWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const PreparedText& prepared() const;
    bool paintsAsLabel() const;

    mutable PreparedText prepared_;
};

}  // namespace kelvaro::ui
