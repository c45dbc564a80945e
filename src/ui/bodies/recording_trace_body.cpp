#include "bodies/recording_trace_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "bodies/body_parts.h"
#include "qt_text.h"
#include "text/utf8_path.h"
#include "views/csv_export.h"
#include "views/review_texts.h"

namespace kelvaro::ui {

RecordingTraceBody::RecordingTraceBody(const OpenedRecording& recording, const Clock& clock,
                                       QWidget* parent)
    : TraceScreen(clock, parent),
      recording_(recording),
      caption_(new QLabel(this)),
      view_(new TraceView(recording.trace(), this)) {
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    caption_->setText(qtext(
        recordingTraceCaption(recording.content().kind, utf8Of(recording.file().filename()))));
    auto* bottom = new QHBoxLayout;
    addSaveControls(*bottom);
    bottom->addStretch(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(boldLabel("Debug Mode : ", this));
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    layout->addLayout(bottom);
    // Laid out at its size only once shown: the marked lines are brought into view again then.
    connect(view_, &TraceView::laidOut, this,
            [this] { view_->bringIntoView(view_->markedLines()); });
}

void RecordingTraceBody::showReading(std::uint64_t reading) {
    const FileLines lines = recording_.trace().linesOf(reading);
    view_->markLines(lines);
    view_->bringIntoView(lines);
}

// Taken from the file as far as it was read, not as far as a recorder running has written it
// since: the file saved holds the lines shown.
void RecordingTraceBody::saveTrace() {
    if (saving()) {
        return;
    }
    const RecordingKind kind = recording_.content().kind;
    if (!keepsDeviceLines(kind)) {
        refuseSave(qtext(noDeviceLinesText(kind, utf8Of(recording_.file().filename()))));
        return;
    }
    const RecordingTrace& trace = recording_.trace();
    startSave(trace.end(), [file = trace.file(), kind, end = trace.end()](
                               std::atomic<std::uint64_t>* done, const std::atomic<bool>* cancel) {
        return recordingTraceContent(file, kind, end, done, cancel);
    });
}

}  // namespace kelvaro::ui
