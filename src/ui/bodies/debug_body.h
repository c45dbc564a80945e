// The Debug screen: the whole trace since the program started, with or without the poll times,
// following its end while the user does not scroll away, and its export as a CSV file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/rejected_bytes.h"
#include "bodies/body.h"
#include "bodies/end_following.h"
#include "bodies/trace_view.h"
#include "classes/tempo_data.h"
#include "text/local_time.h"
#include "trace_export.h"
#include "trace_save_job.h"

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace kelvaro::ui {

class DebugBody : public Body {
    Q_OBJECT
  public:
    static constexpr int followMs = 200;
    // A save that takes longer shows its progress, and can be cancelled.
    static constexpr int progressAfterMs = 1000;
    // Good frames for this long after the last bytes that made no frame fold their panel away.
    static constexpr std::int64_t foldRejectedAfterMs = 60'000;

    DebugBody(const TempoData& trace, const Clock& clock, QWidget* parent = nullptr);
    ~DebugBody() override;
    BodyKind kind() const override { return BodyKind::debug; }

    TraceView* traceView() const { return view_; }
    QButtonGroup* timestampChoices() const { return choices_; }
    QToolButton* saveButton() const { return saveButton_; }
    QLabel* outcomeLine() const { return outcome_; }
    QPushButton* openFolderButton() const { return openFolder_; }
    bool autoScroll() const { return following_->following(); }
    // Shown while the view does not follow the end: brings it back there, following.
    QPushButton* followButton() const { return followButton_; }

    // Shows the newest bytes that made no frame under the trace: garbage from a wrong line speed
    // is seen there, never in the trace or the file.
    void showRejectedFrom(const RejectedBytes& rejected);
    QPlainTextEdit* rejectedLine() const { return rejectedLine_; }
    // Shown in place of the folded panel: opens it again.
    QPushButton* rejectedToggle() const { return rejectedToggle_; }
    // Said in place of the trace while it holds no line.
    QLabel* emptyNoteLine() const { return emptyNote_; }

    // The save button's action: the text is taken now and written off the user-interface thread.
    void saveCSVFile();
    // Whether a save is being written.
    bool saving() const { return saveJob_->running(); }
    // Stops the save under way; the earlier file of that name stays as it was.
    void cancelSave() { saveJob_->cancel(); }
    QProgressBar* saveProgress() const { return progress_; }
    // The one thread that writes saves.
    QThreadPool* savePool() { return saveJob_->pool(); }
    QPushButton* cancelSaveButton() const { return cancelSaveButton_; }

  signals:
    void saved(const ExportOutcome& outcome);

  protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void emptyNoteChanged() override;

  private:
    void redraw();
    void showRejected();
    void foldRejectedOnceTheLineIsGood();
    void showForm(TraceForm form);
    void showOutcome(const ExportOutcome& outcome);
    void showMessage(const QString& message, bool good);
    void showSaveProgress();

    const TempoData& trace_;
    const Clock& clock_;
    bool disposed_ = false;
    QButtonGroup* choices_;
    TraceView* view_;
    QLabel* emptyNote_;
    EndFollowing* following_;
    QPushButton* followButton_;
    QToolButton* saveButton_;
    QLabel* outcome_;
    QPlainTextEdit* rejectedLine_;
    const RejectedBytes* rejected_ = nullptr;
    std::uint64_t rejectedShown_ = 0;  // the total of rejected bytes the line shows
    QPushButton* rejectedToggle_;
    // When the newest rejected bytes were first shown, and the trace's length then.
    std::int64_t rejectedSeenMs_ = 0;
    std::uint64_t linesAtRejected_ = 0;
    bool rejectedFoldable_ = false;  // shown by the screen, not opened again by the user
    QPushButton* openFolder_;
    QProgressBar* progress_;
    QPushButton* cancelSaveButton_;
    QTimer* progressTimer_;
    std::int64_t saveStartedMs_ = 0;  // on the clock's steady time
    TraceSaveJob* saveJob_;
};

}  // namespace kelvaro::ui
