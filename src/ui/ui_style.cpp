#include "ui_style.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "views/drawer_entries.h"

namespace kelvaro::ui {

namespace {

// Windows' own sans-serif faces, then the one of a machine without them (Wine has none of
// Windows' fonts, and its default face is a serif one): the window reads as it does on Linux.
void askForSansSerif() {
#ifdef Q_OS_WIN
    QFont font = QApplication::font();
    font.setFamilies({"Segoe UI", "Tahoma", "Arial", "DejaVu Sans", "Liberation Sans"});
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
#endif
}

}  // namespace

void configureMyApp(QApplication& app) {
    QApplication::setApplicationName(QString::fromUtf8(appTitle.data(), appTitle.size()));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xFA, 0xFA, 0xFA));
    palette.setColor(QPalette::Base, Qt::white);
    // Black texts for what can be used, grey for what cannot: a disabled button or field must
    // not look as if a click would do something.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, Qt::black);
        palette.setColor(QPalette::Inactive, role, Qt::black);
        palette.setColor(QPalette::Disabled, role, disabledTextColor);
    }
    palette.setColor(QPalette::Highlight, orange);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    app.setPalette(palette);
    askForSansSerif();
}

QString focusRingRules(const QString& selector) {
    const QString ring = QString(" { border-color: %1; }").arg(focusMarkColor.name());
    return selector + ":focus" + ring + selector + ":default" + ring;
}

// The ring takes the place of the outer pixels of the orange, so that the button keeps its size
// with or without it.
void makeOrange(QPushButton& button) {
    button.setStyleSheet(
        "QPushButton { background: #FF8801; color: white; border: 2px solid transparent;"
        " border-radius: 4px; padding: 6px 20px; font-weight: bold; }"
        "QPushButton:hover { background: #FF9A2B; }"
        "QPushButton:pressed { background: #E07600; }"
        "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }" +
        focusRingRules("QPushButton"));
}

}  // namespace kelvaro::ui
