// The Debug screen on an opened recording: the file's lines (a journal's trace with its poll
// times), with those of the reading at the cursor on a ground of their own, brought into view as
// the cursor moves. The live trace, its save and its rejected bytes stay with the device.
#pragma once

#include <cstdint>

#include "bodies/body.h"
#include "bodies/trace_view.h"
#include "recordings/opened_recording.h"

class QLabel;

namespace kelvaro::ui {

class RecordingTraceBody : public Body {
    Q_OBJECT
  public:
    RecordingTraceBody(const OpenedRecording& recording, QWidget* parent = nullptr);
    BodyKind kind() const override { return BodyKind::debug; }

    TraceView* traceView() const { return view_; }
    QLabel* captionLine() const { return caption_; }
    // Marks the lines of the reading at that place, from 0, and brings them into view.
    void showReading(std::uint64_t reading);

  private:
    const OpenedRecording& recording_;
    QLabel* caption_;
    TraceView* view_;
};

}  // namespace kelvaro::ui
