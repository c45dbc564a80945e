// One opening of a recording, read on a thread of its own so that the window goes on: after a
// second, a dialog says how far it has come and offers Cancel.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QThreadPool>

#include <filesystem>
#include <memory>
#include <string>

#include "recordings/opened_recording.h"

class QTimer;
class QWidget;

namespace kelvaro::ui {

struct OpeningOutcome {
    std::shared_ptr<OpenedRecording> recording;  // null when it did not open
    QString failure;                             // why, unless cancelled
};

class RecordingOpening : public QObject {
    Q_OBJECT
  public:
    // Starts reading the file at once; the dialog shows over parent.
    RecordingOpening(const std::filesystem::path& file, QWidget* parent);
    // An opening that goes is cancelled and waited for.
    ~RecordingOpening() override;

    void cancel() { progress_.cancel = true; }
    // Shown once the opening has taken a second.
    QProgressDialog* progressDialog() const { return dialog_; }
    OpeningOutcome outcome() const { return watcher_.result(); }

  signals:
    void finished();

  private:
    void showProgress();

    std::string name_;
    OpeningProgress progress_;
    QThreadPool pool_;
    QFutureWatcher<OpeningOutcome> watcher_;
    QTimer* poll_;
    QPointer<QProgressDialog> dialog_;
};

}  // namespace kelvaro::ui
