#include "app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "elided_label.h"
#include "ui_style.h"

namespace kelvaro::ui {

namespace {

// Three white bars: the usual sign of a drawer.
QIcon drawerIcon() {
    // Drawn at twice the 24 pixels the button shows, so that it stays sharp on a dense screen. The
    // bars span 8 to 40 across and 12 to 36 down, which centres them in the 48.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int y : {12, 22, 32}) {
        painter.drawRoundedRect(QRectF(8, y, 32, 4), 2, 2);
    }
    return QIcon(pixmap);
}

}  // namespace

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      drawerButton_(new QToolButton(this)),
      title_(new ElidedLabel(ElidedLabel::Width::ofText, this)),
      status_(new ElidedLabel(ElidedLabel::Width::ofRoom, this)),
      pauseButton_(new QToolButton(this)) {
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, appBarColor);
    colors.setColor(QPalette::WindowText, Qt::white);
    setPalette(colors);
    setFixedHeight(56);

    drawerButton_->setIcon(drawerIcon());
    drawerButton_->setIconSize(QSize(24, 24));
    drawerButton_->setAutoRaise(true);
    // Reached by Tab, not taken by a click: the focus stays where the user works.
    drawerButton_->setFocusPolicy(Qt::TabFocus);
    drawerButton_->setToolTip("Open the menu");
    const QString ring = QString(" { border-color: %1; }").arg(focusMarkOnDarkColor.name());
    drawerButton_->setStyleSheet(
        "QToolButton { border: 2px solid transparent; border-radius: 4px; padding: 6px; }"
        "QToolButton:hover { background: rgba(255,255,255,40); }"
        "QToolButton:focus" +
        ring);

    QFont font = title_->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Medium);
    title_->setFont(font);
    setTitle(title);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 16, 0);
    layout->setSpacing(16);
    layout->addWidget(drawerButton_);
    layout->addWidget(title_);
    layout->addStretch();
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The status says a new second every second: shaping its whole line each time was a
    // quarter of what a quiet screen cost. Plain text in a plain script needs no shaping; only
    // kerning goes, a pixel here and there in a line of figures and short words.
    QFont plain = status_->font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    status_->setFont(plain);
    layout->addWidget(status_, 1);
    pauseButton_->setFocusPolicy(Qt::TabFocus);
    pauseButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pauseButton_->setStyleSheet(
        "QToolButton { color: white; border: 1px solid rgba(255,255,255,120); border-radius: 4px;"
        " padding: 4px 10px; }"
        "QToolButton:hover { background: rgba(255,255,255,40); }"
        "QToolButton:checked { background: white; color: black; }"
        "QToolButton:focus { border: 2px solid white; padding: 3px 9px; }" +
        QString("QToolButton:checked:focus { border-color: %1; }").arg(focusMarkColor.name()));
    pauseButton_->hide();
    layout->addWidget(pauseButton_);
    connect(drawerButton_, &QToolButton::clicked, this, &AppBar::drawerRequested);
}

void AppBar::setTitle(const QString& title) {
    title_->showText(title, {});
}

QString AppBar::title() const {
    return title_->text();
}

void AppBar::showPauseAction(QAction* pause) {
    // The button takes its text, checked state and enabling from the action and triggers it when
    // clicked; the checked style above relies on that.
    pauseButton_->setDefaultAction(pause);
    pauseButton_->show();
}

// Set only when it changes, so that the bar is not laid out again every second for nothing.
void AppBar::showStatus(const QString& text, const QString& detail) {
    status_->showText(text, detail);
}

}  // namespace kelvaro::ui
