#include "recording_review.h"

#include <QTimer>

#include "qt_text.h"
#include "recordings/reading_phases.h"
#include "text/utf8_path.h"
#include "views/review_texts.h"

namespace kelvaro::ui {

RecordingReview::RecordingReview(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), playTimer_(new QTimer(this)) {
    playTimer_->setInterval(playTickMs);
    connect(playTimer_, &QTimer::timeout, this, &RecordingReview::playTick);
}

RecordingReview::~RecordingReview() = default;

void RecordingReview::open(std::shared_ptr<OpenedRecording> recording,
                           std::optional<std::uint64_t> index) {
    close();
    recording_ = std::move(recording);
    cursor_.emplace(recording_->store());
    if (index) {
        cursor_->moveTo(*index);
    }
    showCursor();
    if (active()) {
        emit opened();
    }
}

void RecordingReview::close() {
    if (!active()) {
        return;
    }
    playTimer_->stop();
    cursor_.reset();
    phases_ = Phases{};
    // Held until the screens shown on it have been replaced by those of the device.
    const std::shared_ptr<OpenedRecording> going = std::move(recording_);
    emit closed();
}

std::optional<LocalTime> RecordingReview::cursorTime() const {
    if (phases_.times.empty()) {
        return std::nullopt;
    }
    return phases_.times.back();
}

QString RecordingReview::title() const {
    const std::optional<LocalTime> at = cursorTime();
    if (!active() || !at) {
        return {};
    }
    return qtext(reviewTitle(utf8Of(recording_->file().filename()), *at, cursor_->index() + 1,
                             recording_->store().size()));
}

void RecordingReview::moveTo(std::uint64_t index) {
    if (active()) {
        cursor_->moveTo(index);
        showCursor();
        playTick();  // a move by hand stops play
    }
}

void RecordingReview::step(std::int64_t readings) {
    if (active()) {
        cursor_->step(readings);
        showCursor();
        playTick();  // a move by hand stops play
    }
}

void RecordingReview::jumpTo(std::int64_t time) {
    if (active()) {
        cursor_->jumpTo(time);
        showCursor();
        playTick();  // a move by hand stops play
    }
}

void RecordingReview::togglePlay() {
    if (!active()) {
        return;
    }
    if (cursor_->playing()) {
        cursor_->pause();
    } else {
        cursor_->play(speed_, clock_.steadyMs());
        showCursor();  // from the end, play starts again at the first reading
    }
    playTick();
}

void RecordingReview::setSpeed(int speed) {
    speed_ = speed;
    if (playing()) {
        cursor_->play(speed_, clock_.steadyMs());
    }
}

void RecordingReview::playTick() {
    if (!active()) {
        return;
    }
    if (cursor_->advance(clock_.steadyMs())) {
        showCursor();
    }
    const bool playing = cursor_ && cursor_->playing();
    if (playing != playTimer_->isActive()) {
        playing ? playTimer_->start() : playTimer_->stop();
        emit playingChanged(playing);
    }
}

// The store lives in a temporary file: one that cannot be read back ends the review, said.
void RecordingReview::showCursor() {
    try {
        phases_ = phasesEndingAt(recording_->store(), cursor_->index());
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        close();
        emit failed(message);
        return;
    }
    emit cursorMoved();
}

}  // namespace kelvaro::ui
