#include "bodies/limit_event_list.h"

#include <QScrollBar>

#include "qt_text.h"

namespace kelvaro::ui {

LimitEventList::LimitEventList(QWidget* parent) : QListWidget(parent) {
    // A row at a time: a scroll position counts rows, so that rows added above move it by as
    // many.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

const LimitEvent* LimitEventList::eventAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= events_.size()) {
        return nullptr;
    }
    return &events_[events_.size() - 1 - static_cast<std::size_t>(row)];
}

bool LimitEventList::inUse() const {
    return viewport()->underMouse() || hasFocus();
}

void LimitEventList::showEvents(const std::vector<LimitEvent>& events) {
    if (const auto change = eventsChange(events_, events)) {
        takeChange(events, *change);
    } else {
        showAgain(events);
    }
}

// Other events (other limits): the list starts again at the newest.
void LimitEventList::showAgain(const std::vector<LimitEvent>& events) {
    clear();
    events_ = events;
    for (auto event = events_.rbegin(); event != events_.rend(); ++event) {
        addItem(qtext(eventText(*event)));
    }
}

// Items taken out and put in, never rewritten in place: the selection, the row pressed and the
// current row go with their events.
void LimitEventList::takeChange(const std::vector<LimitEvent>& events, const EventsChange& change) {
    QScrollBar& bar = *verticalScrollBar();
    const bool inUse = this->inUse();
    bool held = heldAt_ > 0 && bar.value() == heldAt_;
    if (held && !inUse) {
        bar.setValue(0);  // left alone again: the newest
        held = false;
    }
    const int top = bar.value();
    const bool keepRows = inUse || top > 0;
    for (std::size_t i = 0; i < change.dropped; ++i) {
        delete takeItem(count() - 1);
    }
    const std::size_t kept = events_.size() - change.dropped;
    // Those that went on grew longer or further.
    for (std::size_t i = 0; i < kept; ++i) {
        const LimitEvent& now = events[i];
        if (!(now == events_[change.dropped + i])) {
            item(static_cast<int>(kept - 1 - i))->setText(qtext(eventText(now)));
        }
    }
    for (std::size_t i = kept; i < events.size(); ++i) {
        insertItem(0, qtext(eventText(events[i])));
    }
    events_ = events;
    if (keepRows && change.added > 0) {
        doItemsLayout();  // the scroll bar's range, with the rows added
        bar.setValue(top + static_cast<int>(change.added));
        heldAt_ = top == 0 || held ? bar.value() : 0;
    } else if (!held) {
        heldAt_ = 0;
    }
}

}  // namespace kelvaro::ui
