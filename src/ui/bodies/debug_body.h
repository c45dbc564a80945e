// The Debug screen: the whole trace since the program started, with or without the poll times,
// following its end while the user does not scroll away, and its export as a CSV file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/rejected_bytes.h"
#include "bodies/end_following.h"
#include "bodies/trace_screen.h"
#include "bodies/trace_view.h"
#include "classes/tempo_data.h"
#include "text/local_time.h"

class QButtonGroup;
class QLabel;
class QPushButton;

namespace kelvaro::ui {

class DebugBody : public TraceScreen {
    Q_OBJECT
  public:
    static constexpr int followMs = 200;
    // Good frames for this long after the last bytes that made no frame fold their panel away.
    static constexpr std::int64_t foldRejectedAfterMs = 60'000;

    DebugBody(const TempoData& trace, const Clock& clock, QWidget* parent = nullptr);
    ~DebugBody() override;

    TraceView* traceView() const { return view_; }
    QButtonGroup* timestampChoices() const { return choices_; }
    bool autoScroll() const { return following_->following(); }
    // Shown while the view does not follow the end: brings it back there, following.
    QPushButton* followButton() const { return followButton_; }

    // Shows the newest bytes that made no frame under the trace: garbage from a wrong line speed
    // is seen there, never in the trace or the file.
    void showRejectedFrom(const RejectedBytes& rejected);
    // The panel: whole rows of a fixed font, never more than rejectedRows; the oldest bytes are
    // left out, visibly, when there are more.
    QLabel* rejectedLine() const { return rejectedLine_; }
    static constexpr int rejectedRows = 4;
    // Shown in place of the folded panel: opens it again.
    QPushButton* rejectedToggle() const { return rejectedToggle_; }
    // Said in place of the trace while it holds no line.
    QLabel* emptyNoteLine() const { return emptyNote_; }

    // The save of the device's trace: the journal as it stands now, with the poll times whatever
    // the form shown.
    void saveCSVFile();
    void saveTrace() override { saveCSVFile(); }

  protected:
    void refresh() override;
    void emptyNoteChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void redraw();
    void showRejected();
    // The rows of the panel for its width now.
    void layOutRejected();
    void foldRejectedOnceTheLineIsGood();
    void showForm(TraceForm form);

    const TempoData& trace_;
    bool disposed_ = false;
    QButtonGroup* choices_;
    TraceView* view_;
    QLabel* emptyNote_;
    EndFollowing* following_;
    QPushButton* followButton_;
    QLabel* rejectedLine_;
    const RejectedBytes* rejected_ = nullptr;
    std::uint64_t rejectedShown_ = 0;  // the total of rejected bytes the line shows
    QPushButton* rejectedToggle_;
    // When the newest rejected bytes were first shown, and the trace's length then.
    std::int64_t rejectedSeenMs_ = 0;
    std::uint64_t linesAtRejected_ = 0;
    bool rejectedFoldable_ = false;  // shown by the screen, not opened again by the user
};

}  // namespace kelvaro::ui
