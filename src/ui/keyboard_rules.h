// The keys every window of the tool answers alike: Space goes to the control that has the focus
// when that control takes Space, and only otherwise to a window's Space shortcut (pause, play);
// Return and Enter press the focused button, as they do on Windows.
#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace kelvaro::ui {

class KeyboardRules : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A control of the tool's own that acts on Space (a check box painted by hand).
void markTakesSpace(QWidget& widget);
// Whether Space, pressed with the focus on the widget, is the widget's to take.
bool takesSpace(const QWidget* widget);
// Tab goes through the widgets in this order, as the screen reads: top to bottom, left to right.
void chainTabOrder(const QList<QWidget*>& widgets);

}  // namespace kelvaro::ui
