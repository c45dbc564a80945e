// What the window adds to review a recording: "Open recording…" (Ctrl+O) and the opening it
// starts, the review itself, its timeline, and its keys: play (Space), a reading back and on
// (← →), the first and the last (Home, End), and back to live (Esc).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "recording_opening.h"
#include "recording_review.h"
#include "timeline_bar.h"

class QAction;
class QWidget;

namespace kelvaro::ui {

class WindowReview : public QObject {
    Q_OBJECT
  public:
    WindowReview(const Clock& clock, QWidget* window);

    RecordingReview& review() { return *review_; }
    const RecordingReview& review() const { return *review_; }
    // Hidden but while a recording is open.
    TimelineBar* timeline() const { return timeline_; }
    QAction* openAction() const { return open_; }
    QAction* backToLiveAction() const { return backToLive_; }
    QAction* playAction() const { return play_; }
    QAction* reloadAction() const { return reload_; }
    // Every action, to be added to the window; those of the review work only while it is open.
    QList<QAction*> actions() const;

    // Asks for a file, then opens it.
    void askAndOpen();
    // Opens the file in place of what is reviewed; an opening under way is cancelled.
    void open(const std::filesystem::path& file);
    // Reads the file reviewed again, with what was written to it since (a recorder running):
    // the cursor stays on its reading, or on the last when it was there.
    void reload();
    // The opening under way, if any.
    RecordingOpening* opening() const { return opening_; }

  signals:
    // A file that did not open, and why.
    void notOpened(const QString& message);
    // Esc: the window closes what is over the screens first (the drawer), else the review.
    void backToLiveAsked();

  private:
    QAction* reviewAction(const QString& text, const QKeySequence& key, const QString& tip);
    void enableReviewActions(bool enabled);
    void finishOpening();

    QWidget* window_;
    QList<QAction*> reviewActions_;  // made before the actions that join it
    RecordingReview* review_;
    QAction* open_;
    QAction* backToLive_;
    QAction* play_;
    QAction* reload_;
    TimelineBar* timeline_;
    // The cursor to take over when the opening under way is a reload; nothing for the last.
    std::optional<std::optional<std::uint64_t>> reloadCursor_;
    QPointer<RecordingOpening> opening_;
};

}  // namespace kelvaro::ui
