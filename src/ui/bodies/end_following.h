// Whether a view of lines follows its end, and the moves that keep it there: the eased move to
// the end once new lines are taken in, and the jump to it when the view is laid out anew. A
// user's move (a key, the wheel, the bar) stops the following unless it leaves the view at its
// very end; a press in the view stops it wherever the view stands, so that what the user
// selects stays where it was; the view's own moves never do.
#pragma once

#include <QObject>

#include "bodies/line_motion.h"

class QAbstractScrollArea;
class QScrollBar;

namespace kelvaro::ui {

class EndFollowing : public QObject {
    Q_OBJECT
  public:
    EndFollowing(QAbstractScrollArea& view, int motionMs, QObject* parent = nullptr);

    bool following() const { return following_; }
    // New lines were taken in: the eased move to the end, when following and not there yet.
    void followEnd();
    // Laid out anew: at the end at once, unless the user or a move is moving the view.
    void jumpToEnd();
    // The user asks to follow again: following, and on the way to the end.
    void follow();
    // A change the screen makes to the view (new lines, another form), which is no user's move;
    // following stays as it was, or as `following` says.
    template <typename Change>
    void ownMove(Change&& change) {
        const bool before = ownMove_;
        ownMove_ = true;
        change();
        ownMove_ = before;
    }
    void setFollowing(bool following);
    void stop() { motion_.stop(); }

  signals:
    void followingChanged(bool following);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onScroll(int value);
    void userScrolls();
    bool atEnd() const;

    // Compared with what an event filter is told of, never called there: the view may be
    // half destroyed when its last events come.
    const QObject* const view_;
    const QObject* const viewport_;
    QScrollBar& bar_;
    LineMotion motion_;
    bool following_ = true;
    bool ownMove_ = false;     // the screen is changing the view
    bool userMoving_ = false;  // a user's move is being handled
    bool pressed_ = false;     // a mouse button is held in the view
};

}  // namespace kelvaro::ui
