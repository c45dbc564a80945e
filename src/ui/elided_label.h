// A one-line label that never cuts its text mid-letter: in too little room it ends with "…", and
// its tooltip holds the whole text.
#pragma once

#include <QLabel>

namespace kelvaro::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text and what the tooltip adds under it (empty: nothing).
    void showText(const QString& text, const QString& detail);
    // The text as painted now: the whole, or its start and "…".
    QString shownText() const;

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvaro::ui
