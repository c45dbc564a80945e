// A one-line label that never cuts its text mid-letter: in too little room it ends with "…", and
// its tooltip holds the whole text. Its text is painted as it is, never as markup.
//
// A label that takes the room its row leaves keeps the same size whatever it says, so that a
// status changing every second lays nothing out again: a label's new text otherwise lays out
// its bar, and the bar the whole window, once a second.
#pragma once

#include <QWidget>

#include "prepared_text.h"

namespace kelvaro::ui {

class ElidedLabel : public QWidget {
    Q_OBJECT
  public:
    enum class Width {
        ofText,  // asks for the width of its whole text
        ofRoom,  // asks for no more than its first letters: it is given the room that is left
    };
    explicit ElidedLabel(Width width, QWidget* parent = nullptr);

    // The text and what the tooltip adds under it (empty: nothing).
    void showText(const QString& text, const QString& detail);
    const QString& text() const { return text_; }
    // The text as painted now: the whole, or its start and "…".
    QString shownText() const;
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The text as painted now, laid out once for its measure and every paint.
    const PreparedText& shown() const;
    // What a new text repaints, the text before having been painted.
    QRect changedSince(const PreparedText& before) const;
    int textFlags() const;

    const Width width_;
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    mutable PreparedText whole_;
    mutable PreparedText elided_;
};

}  // namespace kelvaro::ui
