// A screen shown below the app bar. Choosing the kind already shown keeps the screen and its
// state; choosing another kind replaces it with a fresh one.
#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

#include "acquisition/acquisition_status.h"
#include "text/local_time.h"
#include "views/drawer_entries.h"

namespace kelvaro::ui {

class Body : public QWidget {
    Q_OBJECT
  public:
    // A screen of measured values refreshes once a second.
    static constexpr int refreshMs = 1000;

    using QWidget::QWidget;
    virtual BodyKind kind() const = 0;
    // Whether the values shown are live; a screen of measured values marks them when not. Told
    // every second: only a change restyles the screen.
    void showStale(bool stale) {
        if (stale != stale_) {
            stale_ = stale;
            restyleStale();
        }
    }
    bool stale() const { return stale_; }
    // The screen is about to be replaced: what the user typed and left takes effect.
    virtual void aboutToLeave() {}
    // One refresh from the history or the trace, as the screen's timer makes it; nothing while
    // paused.
    void tick() {
        if (!paused_) {
            refresh();
        }
    }
    // Paused, the screen keeps what it shows while acquisition goes on; resumed, it shows the
    // newest at once.
    void setPaused(bool paused) {
        paused_ = paused;
        if (!paused) {
            tick();
        }
    }
    bool paused() const { return paused_; }
    // A poll has just run: a screen that shows the newest reading takes it now, not up to a
    // second later at its own refresh.
    virtual void pollDone() {}
    // Whether the screen has a picture to save (charts, the diagram), and the asking for it.
    virtual bool savesImage() const { return false; }
    virtual void saveImage() {}
    // When the newest reading was taken: what a saved picture says of its values.
    void showNewestReading(const std::optional<LocalTime>& time) { newestReading_ = time; }
    // What a screen with nothing to show says in its place, as the window finds it: what to do
    // to see something.
    void setEmptyNote(const QString& note) {
        if (note != emptyNote_) {
            emptyNote_ = note;
            emptyNoteChanged();
        }
    }
    const QString& emptyNote() const { return emptyNote_; }

  protected:
    const std::optional<LocalTime>& newestReading() const { return newestReading_; }
    virtual void emptyNoteChanged() {}
    // From now on, a refresh every refreshMs, until the screen goes.
    void refreshEverySecond() {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Body::tick);
        timer->start(refreshMs);
    }
    virtual void refresh() {}
    virtual void restyleStale() {}

  private:
    bool stale_ = false;
    std::optional<LocalTime> newestReading_;
    QString emptyNote_ = notConnectedNote;
    bool paused_ = false;
};

}  // namespace kelvaro::ui
