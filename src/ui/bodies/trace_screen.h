// The Debug screen, live or of an opened recording: a trace shown, and its save as a trace CSV
// into the Downloads folder. The round button, the window's "Save trace CSV" (Ctrl+S) from any
// screen, the progress of a long save with its Cancel, and the outcome with a button that opens
// the folder are the same on both; what is saved, or why nothing can be, is each screen's own.
#pragma once

#include <cstdint>

#include "bodies/body.h"
#include "text/local_time.h"
#include "trace_export.h"
#include "trace_save_job.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QThreadPool;
class QTimer;
class QToolButton;

namespace kelvaro::ui {

class TraceScreen : public Body {
    Q_OBJECT
  public:
    // A save that takes longer shows its progress, and can be cancelled.
    static constexpr int progressAfterMs = 1000;

    TraceScreen(const Clock& clock, QWidget* parent = nullptr);
    // Cancels a long save rather than holding up the quit, and waits for it.
    ~TraceScreen() override;
    BodyKind kind() const final { return BodyKind::debug; }

    // Saves the trace shown, its text taken now and written off the user-interface thread, or
    // says why it cannot; the outcome is said under it.
    virtual void saveTrace() = 0;

    QToolButton* saveButton() const { return saveButton_; }
    QLabel* outcomeLine() const { return outcome_; }
    QPushButton* openFolderButton() const { return openFolder_; }
    // Whether a save is being written.
    bool saving() const { return saveJob_->running(); }
    // Stops the save under way; the earlier file of that name stays as it was.
    void cancelSave() { saveJob_->cancel(); }
    QProgressBar* saveProgress() const { return progress_; }
    QPushButton* cancelSaveButton() const { return cancelSaveButton_; }
    // The one thread that writes saves.
    QThreadPool* savePool() { return saveJob_->pool(); }

  signals:
    void saved(const ExportOutcome& outcome);

  protected:
    const Clock& clock() const { return clock_; }
    // The button first, then the progress and its Cancel, the outcome and "Open folder": the
    // outcome shown after a save never moves the button.
    void addSaveControls(QHBoxLayout& row);
    // Writes what make makes (see TraceSaveJob), total the bytes it reads in all. One save at a
    // time: a press during one is passed over, and the next saves again with what is newer.
    void startSave(std::uint64_t total, const TraceSaveJob::ContentMaker& make);
    // Writes nothing, and says why as the outcome of a save.
    void refuseSave(const QString& why);
    void showMessage(const QString& message, bool good);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showOutcome(const ExportOutcome& outcome);
    void showSaveProgress();

    const Clock& clock_;
    QToolButton* saveButton_;
    QProgressBar* progress_;
    QPushButton* cancelSaveButton_;
    QLabel* outcome_;
    QPushButton* openFolder_;
    QTimer* progressTimer_;
    std::int64_t saveStartedMs_ = 0;  // on the clock's steady time
    TraceSaveJob* saveJob_;
};

}  // namespace kelvaro::ui
