// The Debug screen on an opened recording: the file's lines (a journal's trace with its poll
// times), with those of the reading at the cursor on a ground of their own, brought into view as
// the cursor moves. Its save writes the recording's trace as a trace CSV, as the live save does;
// the live trace, its save and its rejected bytes stay with the device.
#pragma once

#include <cstdint>

#include "bodies/trace_screen.h"
#include "bodies/trace_view.h"
#include "recordings/opened_recording.h"

class QLabel;

namespace kelvaro::ui {

class RecordingTraceBody : public TraceScreen {
    Q_OBJECT
  public:
    RecordingTraceBody(const OpenedRecording& recording, const Clock& clock,
                       QWidget* parent = nullptr);

    TraceView* traceView() const { return view_; }
    QLabel* captionLine() const { return caption_; }
    // Marks the lines of the reading at that place, from 0, and brings them into view.
    void showReading(std::uint64_t reading);
    // The file's lines as far as it was read when opened: a trace CSV's as they are, a
    // journal's records with their poll times. A readings CSV or JSON lines keep no line of the
    // device, and the screen says so.
    void saveTrace() override;

  private:
    const OpenedRecording& recording_;
    QLabel* caption_;
    TraceView* view_;
};

}  // namespace kelvaro::ui
