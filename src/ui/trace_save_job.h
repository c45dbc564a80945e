// One save of a trace CSV, written on a thread of its own so that the window goes on: how far it
// has come, a Cancel, and its outcome. The Debug screen's save, live or of an opened recording,
// and the save offered for a journal left by an earlier run all use it.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "text/local_time.h"
#include "trace_export.h"

namespace kelvaro::ui {

class TraceSaveJob : public QObject {
    Q_OBJECT
  public:
    explicit TraceSaveJob(QObject* parent = nullptr);
    // A job that goes cancels its save and waits for it: the quit is not held up long.
    ~TraceSaveJob() override;

    // Makes what a save writes, with the job's count of the bytes read so far and its Cancel.
    using ContentMaker = std::function<TraceContent(std::atomic<std::uint64_t>* done,
                                                    const std::atomic<bool>* cancel)>;

    // Writes what make makes into the Downloads folder under the time's name (see exportTrace);
    // total is the bytes it reads in all. Refused, answering false, while a save runs.
    bool start(const QString& downloads, const LocalTime& time, std::uint64_t total,
               const ContentMaker& make);
    // The journal's records up to end.
    bool start(const QString& downloads, const LocalTime& time, std::filesystem::path journal,
               std::uint64_t end);
    bool running() const { return watcher_.isRunning(); }
    // The earlier file of that name stays as it was.
    void cancel() { cancel_ = true; }
    // The share of what it reads written so far, from 0 to 1.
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
