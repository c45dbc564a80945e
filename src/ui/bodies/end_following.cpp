#include "bodies/end_following.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace kelvaro::ui {

EndFollowing::EndFollowing(QAbstractScrollArea& view, int motionMs, QObject* parent)
    : QObject(parent),
      view_(&view),
      viewport_(view.viewport()),
      bar_(*view.verticalScrollBar()),
      motion_(bar_, motionMs, this) {
    connect(&bar_, &QScrollBar::valueChanged, this, &EndFollowing::onScroll);
    // A user scrolls through the bar (wheel, drag, click) or the keys.
    connect(&bar_, &QScrollBar::actionTriggered, this, &EndFollowing::userScrolls);
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
}

bool EndFollowing::atEnd() const {
    return bar_.value() == bar_.maximum();
}

void EndFollowing::followEnd() {
    if (following_ && !atEnd()) {  // at the end already: no motion to stand in a user's way
        motion_.start(bar_.maximum());
    }
}

void EndFollowing::jumpToEnd() {
    if (!following_ || userMoving_ || motion_.running()) {
        return;
    }
    ownMove([this] { bar_.setValue(bar_.maximum()); });
}

void EndFollowing::follow() {
    setFollowing(true);
    followEnd();
}

void EndFollowing::setFollowing(bool following) {
    if (following != following_) {
        following_ = following;
        emit followingChanged(following);
    }
}

// Following is on while the view stands at its end, and off as soon as a user moves it
// anywhere else; moving back to the very end resumes it.
void EndFollowing::onScroll(int value) {
    if ((ownMove_ || motion_.running()) && !userMoving_) {
        return;
    }
    setFollowing(value == bar_.maximum() && !pressed_);
}

// What the user does wins over the motion under way; once the event is handled, following
// goes on only where the user left the view at its end.
void EndFollowing::userScrolls() {
    motion_.stop();
    userMoving_ = true;
    QTimer::singleShot(0, this, [this] {
        userMoving_ = false;
        setFollowing(atEnd() && !pressed_);
    });
}

namespace {

// Keys that do not move the view, as the copy of a selection, are no scroll: they leave the
// following as it is.
bool movesNothing(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            return true;
        default:
            return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll);
    }
}

}  // namespace

bool EndFollowing::eventFilter(QObject* watched, QEvent* event) {
    const bool key = watched == view_ && event->type() == QEvent::KeyPress &&
                     !movesNothing(*static_cast<QKeyEvent*>(event));
    const bool wheel = watched == viewport_ && event->type() == QEvent::Wheel;
    if (key || wheel) {
        userScrolls();
    }
    // A selection made while following would be carried off by the next lines: a drag to the
    // bottom stays put until the button is let go, and the End key or "Follow" resumes.
    if (watched == viewport_ && event->type() == QEvent::MouseButtonPress) {
        pressed_ = true;
        motion_.stop();
        setFollowing(false);
    } else if (watched == viewport_ && event->type() == QEvent::MouseButtonRelease) {
        pressed_ = false;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvaro::ui
