// The look of the tool: one palette and a few named colours, so that every screen matches.
#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QPushButton;

namespace kelvaro::ui {

inline const QColor accentColor = QColor::fromRgba(0xEEFF8801);
inline const QColor orange = QColor(0xFF, 0x88, 0x01);
inline const QColor appBarColor = QColor(0x26, 0x32, 0x38);
// The mark of the control that has the keyboard's focus, and of a dialog's default button: dark
// on the orange of the buttons and on the light ground of the window (5.5:1 and 12.6:1).
inline const QColor focusMarkColor = appBarColor;
// The same mark on the dark ground of the app bar.
inline const QColor focusMarkOnDarkColor = Qt::white;
// The text of a control that cannot be used now: the grey of a disabled orange button.
inline const QColor disabledTextColor = QColor(0x9E, 0x9E, 0x9E);
// Values that are no longer live: the device went silent or the port stopped reading.
inline const QColor staleColor = QColor(0x9E, 0x9E, 0x9E);

// The light theme with black body text, the en-US locale and the tool's title.
void configureMyApp(QApplication& app);

// A push button on the orange ground of the tool. A ring of focusMarkColor round it, 2 px wide,
// marks it when it has the focus and, in a dialog, when Return presses it.
void makeOrange(QPushButton& button);
// The style sheet rules that draw that ring round the widgets of the selector, whose normal rule
// gives them a border of focusRingWidth that is transparent.
QString focusRingRules(const QString& selector);
inline constexpr int focusRingWidth = 2;

}  // namespace kelvaro::ui
