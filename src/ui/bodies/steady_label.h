// A label whose text changes every second without laying anything out: its size only grows, to
// the widest text it has shown, so a new value of the same width touches nothing around it. It
// is selectable only while the pointer is over it, or while it holds a selection: a selectable
// label lays out each new text through a text document, which cost most of a refresh.
#pragma once

#include <QLabel>

#include "prepared_label.h"

namespace kelvaro::ui {

// A new text drops a label's selection: the same characters are selected again, so that a
// value being copied does not slip out of the user's hands every second.
void setTextKeepingSelection(QLabel& label, const QString& text);

class SteadyLabel : public PreparedLabel {
    Q_OBJECT
  public:
    explicit SteadyLabel(QWidget* parent = nullptr);

    // A new text, set only when it differs; a selection keeps its characters.
    void showText(const QString& text);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void growToText();
    void setSelectable(bool selectable);
};

}  // namespace kelvaro::ui
