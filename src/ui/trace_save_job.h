// One save of a run's journal as a trace CSV, written on a thread of its own so that the
// window goes on: how far it has come, a Cancel, and its outcome. The Debug screen's save and
// the save offered for a journal left by an earlier run both use it.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "text/local_time.h"
#include "trace_export.h"

namespace kelvaro::ui {

class TraceSaveJob : public QObject {
    Q_OBJECT
  public:
    explicit TraceSaveJob(QObject* parent = nullptr);
    // A job that goes cancels its save and waits for it: the quit is not held up long.
    ~TraceSaveJob() override;

    // Writes the journal's records up to end into the Downloads folder under the time's name
    // (see exportTrace). Refused, answering false, while a save runs.
    bool start(const QString& downloads, const LocalTime& time, std::filesystem::path journal,
               std::uint64_t end);
    bool running() const { return watcher_.isRunning(); }
    // The earlier file of that name stays as it was.
    void cancel() { cancel_ = true; }
    // The share of the journal written so far, from 0 to 1.
    double share() const;
    // The outcome of the save that ended last.
    ExportOutcome outcome() const { return watcher_.result(); }
    // The one thread that writes.
    QThreadPool* pool() { return &pool_; }

  signals:
    void finished(const ExportOutcome& outcome);

  private:
    std::atomic<std::uint64_t> done_ = 0;
    std::uint64_t total_ = 0;
    std::atomic<bool> cancel_ = false;
    QThreadPool pool_;
    QFutureWatcher<ExportOutcome> watcher_;
};

}  // namespace kelvaro::ui
