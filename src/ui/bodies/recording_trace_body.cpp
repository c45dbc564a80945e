#include "bodies/recording_trace_body.h"

#include <QLabel>
#include <QVBoxLayout>

#include "bodies/body_parts.h"
#include "qt_text.h"
#include "text/utf8_path.h"
#include "views/review_texts.h"

namespace kelvaro::ui {

RecordingTraceBody::RecordingTraceBody(const OpenedRecording& recording, QWidget* parent)
    : Body(parent),
      recording_(recording),
      caption_(new QLabel(this)),
      view_(new TraceView(recording.trace(), this)) {
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    caption_->setText(qtext(
        recordingTraceCaption(recording.content().kind, utf8Of(recording.file().filename()))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(boldLabel("Debug Mode : ", this));
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    // Laid out at its size only once shown: the marked lines are brought into view again then.
    connect(view_, &TraceView::laidOut, this,
            [this] { view_->bringIntoView(view_->markedLines()); });
}

void RecordingTraceBody::showReading(std::uint64_t reading) {
    const FileLines lines = recording_.trace().linesOf(reading);
    view_->markLines(lines);
    view_->bringIntoView(lines);
}

}  // namespace kelvaro::ui
