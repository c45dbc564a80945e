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
// Values that are no longer live: the device went silent or the port stopped reading.
inline const QColor staleColor = QColor(0x9E, 0x9E, 0x9E);

// The light theme with black body text, the en-US locale and the tool's title.
void configureMyApp(QApplication& app);

// A push button on the orange ground of the tool.
void makeOrange(QPushButton& button);

}  // namespace kelvaro::ui
