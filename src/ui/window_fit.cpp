/*
 * Sizes and places a window so that its frame and client area together lie on the screen. fit()
 * records the wanted client size, refit() picks a screen and applies what fitWindow reckons, and
 * the event filter calls refit() again once the real frame differs from margins_. Nothing happens
 * on events until fit() has been called, because wanted_ is invalid before that.
 */
#include "window_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kelvaro::ui {

namespace {

QSize grownBy(const QSize& size, const QMargins& margins) {
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// On an area from 0 to 1920, a length of 400 wanted at 1800 starts at 1520. A length larger than
// the area starts at areaStart; the max keeps the upper bound from falling below the lower one,
// which std::clamp requires.
int clampedStart(int start, int length, int areaStart, int areaLength) {
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

}  // namespace

FittedWindow fitWindow(const QRect& frame, const QSize& wanted, const QMargins& margins,
                       const QRect& available) {
    // An area of 1920 x 1040 with margins 8, 32, 8, 8 leaves 1904 x 1000 for the client. The floor
    // of 1 x 1 keeps the size valid when the margins exceed the area.
    const QSize room = available.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    const QSize client = wanted.boundedTo(room);
    const QSize frameSize = grownBy(client, margins);
    const QPoint corner(
        clampedStart(frame.left(), frameSize.width(), available.left(), available.width()),
        clampedStart(frame.top(), frameSize.height(), available.top(), available.height()));
    return {QRect(corner, frameSize), client};
}

WindowFit::WindowFit(QWidget& window, QSize smallest)
    : QObject(&window), window_(window), smallest_(smallest) {
    window.installEventFilter(this);
}

// All zero while the frame and client rectangles are the same, which the callers take as not
// framed yet.
QMargins WindowFit::knownFrame() const {
    const QRect frame = window_.frameGeometry();
    const QRect client = window_.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void WindowFit::fit() {
    // Kept as asked, not as fitted, so that a later refit starts from the full size and not from
    // one already cut down.
    wanted_ = window_.size();
    refit();
}

void WindowFit::refit() {
    if (window_.isMaximized() || window_.isFullScreen()) {
        return;
    }
    const QScreen* screen = window_.isVisible() ? window_.screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::screenAt(window_.frameGeometry().center());
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    if (window_.isVisible() && !knownFrame().isNull()) {
        margins_ = knownFrame();
    }
    const QRect available = screen->availableGeometry();
    const FittedWindow fitted = fitWindow(window_.frameGeometry(), wanted_, margins_, available);
    // Resizing and moving a window can send events back through eventFilter at once; the flag
    // keeps them from starting another refit inside this one.
    fitting_ = true;
    // Lowered first, as a window cannot be resized below its minimum size.
    window_.setMinimumSize(smallest_.boundedTo(fitted.client));
    window_.resize(fitted.client);
    // move() places the frame's corner, while resize() above takes the client size.
    window_.move(fitted.frame.topLeft());
    fitting_ = false;
}

// Windows knows the frame as the window shows; an X11 window manager frames it a little later,
// and the window hears of it with a move. The first time the frame differs from the one reckoned
// with, the window is fitted to it; later moves and sizes are the user's.
bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &window_ && !fitting_ && wanted_.isValid() && window_.isVisible() &&
        (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
        const QMargins frame = knownFrame();
        if (!frame.isNull() && frame != margins_) {
            refit();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvaro::ui
