/*
 * Settles who gets a plain Space, Return or Enter by filtering events before the focused widget
 * sees them. Qt first sends a ShortcutOverride, where the filter claims Space for a widget that
 * takesSpace accepts, and then a KeyPress, where it turns Return or Enter into a click. Other
 * events pass through untouched.
 */
#include "keyboard_rules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace kelvaro::ui {

namespace {

constexpr const char* takesSpaceProperty = "kelvaroTakesSpace";

// Enter on the number pad carries the keypad modifier, so that one is ignored; Ctrl+Space or
// Shift+Return is not plain and goes its usual way.
bool plainKey(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A read-only text view has no use for a typed space, so it leaves the key to the window's
// shortcut.
bool editable(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    return false;
}

// Only the key's own target: the override is sent to the focus widget alone, but a filter on the
// application sees every event of every object.
QWidget* focusedTarget(QObject* watched) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && watched == focus ? focus : nullptr;
}

}  // namespace

void markTakesSpace(QWidget& widget) {
    widget.setProperty(takesSpaceProperty, true);
}

// A widget never marked has no such property, which reads as false.
bool takesSpace(const QWidget* widget) {
    if (widget == nullptr) {
        return false;
    }
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr || editable(widget) ||
           widget->property(takesSpaceProperty).toBool();
}

void chainTabOrder(const QList<QWidget*>& widgets) {
    // Each call links one pair, so the pairs must come in order; a list of none or one links
    // nothing.
    for (qsizetype i = 1; i < widgets.size(); ++i) {
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
    }
}

bool KeyboardRules::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return false;
    }
    QWidget* focus = focusedTarget(watched);
    // The cast is valid only because both types let through above are carried by a QKeyEvent.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (focus == nullptr || !plainKey(*key)) {
        return false;
    }
    if (type == QEvent::ShortcutOverride && key->key() == Qt::Key_Space && takesSpace(focus)) {
        event->accept();  // the key press then goes to the control, not to a shortcut
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(focus);
    const bool pressable = qobject_cast<QPushButton*>(focus) != nullptr ||
                           qobject_cast<QToolButton*>(focus) != nullptr;
    // Check boxes and radio buttons are not pressable here, so Enter on them passes on, as it does
    // on a disabled button.
    if (type == QEvent::KeyPress && enter && pressable && button->isEnabled()) {
        button->click();
        return true;
    }
    return false;
}

}  // namespace kelvaro::ui
