// The limit events under the Trends charts, newest first. The rows the user looks at stay where
// they are while events come: those that come while the pointer or the keyboard is in the list,
// or while the user has it scrolled down from the newest, go in above the rows seen, out of
// sight; the event chosen stays chosen. At the top and left alone, the list shows the newest as
// they come, and so it does again once the user has left it, if they did not scroll it.
#pragma once

#include <QListWidget>

#include <vector>

#include "views/limit_events.h"

namespace kelvaro::ui {

class LimitEventList : public QListWidget {
    Q_OBJECT
  public:
    explicit LimitEventList(QWidget* parent = nullptr);

    // The events in start order, as the watch gives them.
    void showEvents(const std::vector<LimitEvent>& events);
    // The event a row shows; nothing for a row that is none.
    const LimitEvent* eventAt(int row) const;

  private:
    // Whether the user is at the rows, pointing at them or at them from the keyboard.
    bool inUse() const;
    void showAgain(const std::vector<LimitEvent>& events);
    void takeChange(const std::vector<LimitEvent>& events, const EventsChange& change);

    std::vector<LimitEvent> events_;
    // The scroll position the list took itself to keep the rows under the user; any other is
    // the user's.
    int heldAt_ = 0;
};

}  // namespace kelvaro::ui
