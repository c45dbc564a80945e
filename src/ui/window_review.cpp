/*
 * Opens recorded files for review in the window and leads back to the live device. An opening goes
 * from askAndOpen() or reload() to open(), which starts a RecordingOpening; its finished signal
 * runs finishOpening(), which hands the recording to the review or reports the failure. The
 * review's opened and closed signals, not the calls themselves, switch the review's actions and
 * the timeline on and off.
 */
#include "window_review.h"

#include <QAction>
#include <QFileDialog>
#include <QStandardPaths>
#include <QWidget>

#include "qt_text.h"

namespace kelvaro::ui {

// Members are built in the order the header declares them, and two steps need that order:
// reviewAction() appends to reviewActions_, and the timeline takes three finished actions.
WindowReview::WindowReview(const Clock& clock, QWidget* window)
    : QObject(window),
      window_(window),
      review_(new RecordingReview(clock, this)),
      open_(new QAction("Open recording…", this)),
      backToLive_(reviewAction("Back to live", Qt::Key_Escape,
                               "Close the recording: the screens show the device again")),
      play_(reviewAction("Play", Qt::Key_Space, "Play the recording from the cursor, or pause")),
      reload_(reviewAction("Reload", Qt::Key_F5,
                           "Read the file again, with what was written to it since")),
      timeline_(new TimelineBar(*review_, play_, reload_, backToLive_, window)) {
    open_->setShortcut(QKeySequence::Open);
    open_->setToolTip("Open a trace CSV, a readings CSV, JSON lines or a run's journal");
    connect(open_, &QAction::triggered, this, &WindowReview::askAndOpen);
    connect(backToLive_, &QAction::triggered, this, &WindowReview::backToLiveAsked);
    connect(play_, &QAction::triggered, review_, &RecordingReview::togglePlay);
    connect(reload_, &QAction::triggered, this, &WindowReview::reload);
    connect(reviewAction("A reading back", Qt::Key_Left, {}), &QAction::triggered, review_,
            [this] { review_->step(-1); });
    connect(reviewAction("A reading on", Qt::Key_Right, {}), &QAction::triggered, review_,
            [this] { review_->step(1); });
    connect(reviewAction("The first reading", Qt::Key_Home, {}), &QAction::triggered, review_,
            [this] { review_->moveTo(0); });
    // recording() is read without a check, since this action is enabled only from opened to
    // closed.
    connect(reviewAction("The last reading", Qt::Key_End, {}), &QAction::triggered, review_,
            [this] { review_->moveTo(review_->recording()->store().size() - 1); });
    connect(review_, &RecordingReview::playingChanged, this,
            [this](bool playing) { play_->setText(playing ? "Pause" : "Play"); });
    connect(review_, &RecordingReview::opened, this, [this] {
        enableReviewActions(true);
        timeline_->show();
    });
    connect(review_, &RecordingReview::closed, this, [this] {
        enableReviewActions(false);
        play_->setText("Play");
        timeline_->hide();
    });
    connect(review_, &RecordingReview::failed, this, &WindowReview::notOpened);
    enableReviewActions(false);
    timeline_->hide();
}

QAction* WindowReview::reviewAction(const QString& text, const QKeySequence& key,
                                    const QString& tip) {
    auto* action = new QAction(text, this);
    action->setShortcut(key);
    action->setToolTip(tip);
    reviewActions_ << action;
    return action;
}

QList<QAction*> WindowReview::actions() const {
    return QList<QAction*>{open_} + reviewActions_;
}

// Two actions share Space: the window's pause works only live, play only in review.
void WindowReview::enableReviewActions(bool enabled) {
    for (QAction* action : reviewActions_) {
        action->setEnabled(enabled);
    }
}

void WindowReview::askAndOpen() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path =
        QFileDialog::getOpenFileName(window_, "Open a recording", downloads,
                                     "Recordings (*.csv *.jsonl *.ktrace);;All files (*)");
    // A cancelled dialog gives an empty path: the review, and an opening under way, go on
    // untouched.
    if (!path.isEmpty()) {
        open(pathOf(path));
    }
}

void WindowReview::reload() {
    if (!review_->active()) {
        return;
    }
    const std::uint64_t cursor = review_->cursor();
    const bool atLast = cursor + 1 == review_->recording()->store().size();
    const std::filesystem::path file = review_->recording()->file();
    // open() clears reloadCursor_, so the cursor is stored after it. With 10 readings, cursor 9 is
    // the last and stores an empty inner optional; cursor 4 stores 4.
    open(file);
    reloadCursor_ = atLast ? std::nullopt : std::optional(cursor);
}

void WindowReview::open(const std::filesystem::path& file) {
    reloadCursor_.reset();
    // Deleting the old opening also ends its connection to finishOpening(). With none under way
    // the pointer is null and this does nothing.
    delete opening_;
    opening_ = new RecordingOpening(file, window_);
    connect(opening_, &RecordingOpening::finished, this, &WindowReview::finishOpening);
}

void WindowReview::finishOpening() {
    RecordingOpening* done = opening_;
    opening_ = nullptr;
    // This slot runs inside a signal of the opening itself, so the object is left to the event
    // loop to destroy, and outcome() can still be read below.
    done->deleteLater();
    OpeningOutcome outcome = done->outcome();
    if (outcome.recording) {
        // A plain opening and a reload from the last reading both pass nullopt here.
        review_->open(std::move(outcome.recording), reloadCursor_.value_or(std::nullopt));
    } else if (!outcome.failure.isEmpty()) {
        emit notOpened(outcome.failure);
    }
}

}  // namespace kelvaro::ui
