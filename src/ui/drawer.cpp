/*
 * Lays a navigation panel over the left edge of its parent and darkens the rest. The constructor
 * builds the header, the entry buttons, an empty place for commands and the About button, then
 * hides it all; showShortcuts and showCommands fill in the rest from actions. Opening checks the
 * current entry, fits the panel to the parent and takes the keyboard focus; closing hides it and
 * hands the focus back. While it is open, an event filter on the parent keeps it fitted, and
 * Escape or a press beside the panel closes it.
 */
#include "drawer.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui_style.h"

namespace kelvaro::ui {

namespace {

constexpr int panelWidth = 300;

constexpr int fullHeaderHeight = 160;
constexpr int smallestHeaderHeight = 72;
constexpr int fullLogoSize = 100;

}  // namespace

// The orange header with the logo centred, not repeated, in a square box.
QWidget* Drawer::makeHeader(const QString& logoPath) {
    header_ = new QWidget(panel_);
    header_->setAutoFillBackground(true);
    QPalette colors = header_->palette();
    colors.setColor(QPalette::Window, orange);
    header_->setPalette(colors);
    header_->setFixedHeight(fullHeaderHeight);
    logo_ = new QLabel(header_);
    logo_->setAlignment(Qt::AlignCenter);
    // Kept at its full size, so that each change of the header's height scales from the original
    // and not from an already shrunken copy.
    logoPicture_ = QPixmap(logoPath);
    auto* layout = new QVBoxLayout(header_);
    layout->addWidget(logo_, 0, Qt::AlignCenter);
    sizeLogo(fullLogoSize);
    return header_;
}

// The label takes its size even when no picture could be loaded, so the header's layout does not
// depend on the file.
void Drawer::sizeLogo(int size) {
    logo_->setFixedSize(size, size);
    if (!logoPicture_.isNull()) {
        // Made at the screen's own pixels: at 150 % a logo of logical pixels would be enlarged,
        // and blurred, once more.
        const qreal ratio = logo_->devicePixelRatioF();
        // At a ratio of 1.5 a 100 px label gets a picture of 150 device pixels; the ratio set on
        // the picture then lets it take up 100 logical pixels again.
        QPixmap picture = logoPicture_.scaled(QSizeF(logo_->size() * ratio).toSize(),
                                              Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        logo_->setPixmap(picture);
    }
}

// In a low window the header gives up the room the entries and commands need, so that none is
// cut: at 600 px every one shows whole.
void Drawer::placePanel() {
    setGeometry(parentWidget()->rect());
    // The hint includes the header's present height, so taking that off leaves what everything
    // else needs. With a rest of 460, a window 600 high gives the header 140 and a logo of 100;
    // one 540 high gives 80 and a logo of 56. Below 532 the header stays at 72.
    const int rest = panel_->layout()->sizeHint().height() - header_->height();
    const int headerHeight = std::clamp(height() - rest, smallestHeaderHeight, fullHeaderHeight);
    if (header_->height() != headerHeight) {
        header_->setFixedHeight(headerHeight);
        sizeLogo(std::min(fullLogoSize, headerHeight - 2 * 12));
    }
    panel_->setGeometry(0, 0, panelWidth, height());
}

namespace {}  // namespace

// The parent must not be null: its size is what the drawer covers, and its events are filtered
// from here on.
Drawer::Drawer(const QString& logoPath, QWidget* parent)
    : QWidget(parent), panel_(new QWidget(this)) {
    // Without a background of its own the panel would show the darkening painted beneath it.
    panel_->setAutoFillBackground(true);
    panel_->setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader(logoPath));
    layout->addSpacing(8);
    for (std::size_t i = 0; i < drawerEntries.size(); ++i) {
        const DrawerEntry& entry = drawerEntries[i];
        auto* button = new QPushButton(
            QString::fromUtf8(entry.text.data(), static_cast<int>(entry.text.size())), panel_);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            "QPushButton { text-align: left; padding: 9px 22px; border: 2px solid transparent;"
            " font-size: 15px; color: black; }"
            "QPushButton:hover { background: #FFF1E0; }"
            "QPushButton:checked { background: #FFE0B2; font-weight: bold; }" +
            focusRingRules("QPushButton"));
        button->setCheckable(true);
        // Connected to clicked, which setChecked does not emit, so marking the current entry in
        // open() does not choose it.
        connect(button, &QPushButton::clicked, this,
                [this, kind = entry.kind] { emit entryChosen(kind); });
        layout->addWidget(button);
        entries_[i] = button;
    }
    // Stands before the stretch, so commands added later follow the entries while About stays at
    // the foot.
    commands_ = new QVBoxLayout;
    commands_->setContentsMargins(0, 8, 0, 0);
    commands_->setSpacing(0);
    layout->addLayout(commands_);
    layout->addStretch();
    // Not a screen: a box with what a bug report needs.
    about_ = new QPushButton("About", panel_);
    about_->setFlat(true);
    about_->setCursor(Qt::PointingHandCursor);
    about_->setStyleSheet(
        "QPushButton { text-align: left; padding: 9px 22px; border: 2px solid transparent;"
        " font-size: 13px; color: #555555; }"
        "QPushButton:hover { background: #FFF1E0; }" +
        focusRingRules("QPushButton"));
    // Closed first, so that the focus is back where it was before anything answers the signal.
    connect(about_, &QPushButton::clicked, this, [this] {
        close();
        emit aboutAsked();
    });
    layout->addWidget(about_);
    parent->installEventFilter(this);
    hide();
}

QPushButton* Drawer::entryButton(BodyKind kind) const {
    for (std::size_t i = 0; i < drawerEntries.size(); ++i) {
        if (drawerEntries[i].kind == kind) {
            return entries_[i];
        }
    }
    return nullptr;
}

// The kind must be one that has an entry, since its button is given the focus. The panel is placed
// here because resizes of the parent are passed over while the drawer is hidden, and the old focus
// is noted before the entry takes it.
void Drawer::open(BodyKind shown) {
    for (std::size_t i = 0; i < drawerEntries.size(); ++i) {
        entries_[i]->setChecked(drawerEntries[i].kind == shown);
    }
    placePanel();
    focusBefore_ = QApplication::focusWidget();
    show();
    raise();
    entryButton(shown)->setFocus(Qt::OtherFocusReason);
}

// Tab and Shift+Tab go round the panel: the screen beneath is not there while it is open.
bool Drawer::focusNextPrevChild(bool next) {
    // The focus chain is a ring through the whole window; one full turn from the first entry picks
    // out the drawer's own widgets that Tab can reach, in their tab order.
    QList<QWidget*> stops;
    QWidget* widget = entries_.front();
    do {
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            stops << widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget != entries_.front());
    if (stops.isEmpty()) {
        return false;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // With five stops, Tab on the last gives (4 + 1) % 5 = 0, and Shift+Tab on the first gives (0
    // + 4) % 5 = 4. Adding count - 1 instead of subtracting 1 keeps the sum from going negative. A
    // focus outside the stops goes to the first one in either direction.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Drawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Drawer::close() {
    // Asked before hiding, because hiding moves the focus off the drawer's widgets. If the focus
    // was already elsewhere, it is left there.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus && focusBefore_) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
    }
}

// The event is only observed and still reaches the parent.
bool Drawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

// A press on a bare part of the panel also arrives here and leaves the drawer open. The event is
// not ignored, so the screen beneath does not receive the press that closes the drawer.
void Drawer::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) {
        close();
    }
}

// The body shows through, darkened, beside the panel.
void Drawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An alpha of 0x66 is 102 of 255, black at 40 %.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

namespace {

QLabel* shortcutLabel(const QAction& action, QWidget* parent) {
    auto* label = new QLabel(action.shortcut().toString(QKeySequence::NativeText), parent);
    label->setStyleSheet("color: #777777; font-size: 12px; background: transparent;");
    // The label lies on top of a button; clicks and hovering must pass through it to that button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

// Matched by position: the action at index i belongs to the entry at index i, so both lists must
// be in the same order, and surplus actions are left out. Meant for a single call, since a widget
// can hold only one layout.
void Drawer::showShortcuts(const QList<QAction*>& screens) {
    for (qsizetype i = 0; i < screens.size() && i < static_cast<qsizetype>(entries_.size()); ++i) {
        QPushButton* entry = entries_[static_cast<std::size_t>(i)];
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 16, 0);
        row->addStretch();
        QLabel* label = shortcutLabel(*screens[i], entry);
        row->addWidget(label);
        shortcuts_ << label;
        entry->setAccessibleName(screens[i]->text());
        entry->setToolTip(screens[i]->toolTip() + " (" + label->text() + ")");
    }
}

void Drawer::showCommands(const QList<QAction*>& commands) {
    auto* line = new QFrame(panel_);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet("color: #E0E0E0;");
    commands_->addWidget(line);
    for (QAction* action : commands) {
        // A push button, as the entries: it lays its text out from the left.
        auto* button = new QPushButton(panel_);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            "QPushButton { text-align: left; padding: 6px 22px; border: 2px solid transparent;"
            " font-size: 14px; color: black; }"
            "QPushButton:hover { background: #FFF1E0; }"
            "QPushButton:disabled { color: #AAAAAA; }" +
            focusRingRules("QPushButton"));
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // Called once by hand below, as the signal tells only of later changes. With the button as
        // the connection's context, it ends when the button is destroyed.
        const auto follow = [button, action] {
            button->setText(action->text());
            button->setEnabled(action->isEnabled());
            button->setToolTip(action->toolTip());
        };
        connect(action, &QAction::changed, button, follow);
        follow();
        button->setAccessibleName(action->text());
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, 16, 0);
        row->addStretch();
        QLabel* label = shortcutLabel(*action, button);
        row->addWidget(label);
        shortcuts_ << label;
        // Also runs when the action is triggered by its shortcut; with the drawer already hidden,
        // closing changes nothing.
        connect(action, &QAction::triggered, this, [this] { close(); });
        commands_->addWidget(button);
    }
    // Tab goes as the panel reads: the entries, the commands, then About at the foot.
    QWidget* previous = entries_.back();
    // The children come in the order they were made, which puts About ahead of the commands. It is
    // therefore skipped here and linked after the last command.
    for (QPushButton* button : panel_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button != about_ && !std::ranges::count(entries_, button)) {
            setTabOrder(previous, button);
            previous = button;
        }
    }
    setTabOrder(previous, about_);
}

// In the order the labels were added; an action without a shortcut gives an empty text.
QStringList Drawer::shortcutTexts() const {
    QStringList texts;
    for (const QLabel* label : shortcuts_) {
        texts << label->text();
    }
    return texts;
}

}  // namespace kelvaro::ui
