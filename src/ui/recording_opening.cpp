/*
 * Reads a recording on a worker thread while the object's own thread shows progress and takes the
 * cancel. The two share progress_, and the outcome comes back through watcher_, whose end closes
 * the dialog before finished() is emitted.
 */
#include "recording_opening.h"

#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent>

#include "qt_text.h"
#include "text/utf8_path.h"
#include "views/review_texts.h"

namespace kelvaro::ui {

namespace {

constexpr int progressAfterMs = 1000;
constexpr int pollMs = 100;

// A cancelled opening leaves both recording and failure empty, which tells it from one that
// failed; its handler therefore stands ahead of the general one.
OpeningOutcome openRecording(const std::filesystem::path& file, OpeningProgress& progress) {
    OpeningOutcome outcome;
    try {
        outcome.recording = std::make_shared<OpenedRecording>(file, progress);
    } catch (const RecordingCancelled&) {
    } catch (const std::exception& e) {  // RecordingError, FileError, StoreDamaged
        outcome.failure = QString::fromUtf8(e.what());
    }
    return outcome;
}

}  // namespace

RecordingOpening::RecordingOpening(const std::filesystem::path& file, QWidget* parent)
    : QObject(parent), name_(utf8Of(file.filename())), poll_(new QTimer(this)) {
    pool_.setMaxThreadCount(1);
    // Connected before setFuture(), so that even a very quick opening is not missed.
    connect(&watcher_, &QFutureWatcher<OpeningOutcome>::finished, this, [this] {
        poll_->stop();
        if (dialog_) {
            dialog_->hide();
            dialog_->deleteLater();
        }
        emit finished();
    });
    connect(poll_, &QTimer::timeout, this, &RecordingOpening::showProgress);
    watcher_.setFuture(
        QtConcurrent::run(&pool_, [this, file] { return openRecording(file, progress_); }));
    // With this as context, the call is dropped if the opening is destroyed first; parent has to
    // live until then.
    QTimer::singleShot(progressAfterMs, this, [this, parent] {
        if (!watcher_.isFinished()) {
            dialog_ = new QProgressDialog(parent);
            dialog_->setWindowTitle("Open recording");
            dialog_->setRange(0, 0);  // the length in readings is known only at the end
            dialog_->setMinimumDuration(0);
            connect(dialog_, &QProgressDialog::canceled, this, &RecordingOpening::cancel);
            showProgress();
            dialog_->show();
            poll_->start(pollMs);
        }
    });
}

RecordingOpening::~RecordingOpening() {
    // The worker uses progress_, a member, so it must have ended before the members go.
    cancel();
    watcher_.waitForFinished();
}

void RecordingOpening::showProgress() {
    if (dialog_) {
        dialog_->setLabelText(qtext(openingText(name_, progress_.readings.load())));
    }
}

}  // namespace kelvaro::ui
