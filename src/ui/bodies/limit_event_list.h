// The limit events under the Trends charts, newest first. The rows the user looks at stay where
// they are while events come: those that come while the pointer or the keyboard is in the list,
// or while it is scrolled down from the newest, go in above the rows seen, out of sight until
// the user scrolls up; the event chosen stays chosen. At the top and left alone, the list shows
// the newest as they come.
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
    // Whether the user is at the rows: pointing at them, at them from the keyboard, or
    // scrolled down to them.
    bool inUse() const;
    void showAgain(const std::vector<LimitEvent>& events);
    void takeChange(const std::vector<LimitEvent>& events, const EventsChange& change);

    std::vector<LimitEvent> events_;
};

}  // namespace kelvaro::ui
