/*
 * Runs exportTrace on a one-thread pool and reports back through a future watcher. The writing
 * thread and the job share only done_ and cancel_, both atomic; the rest belongs to the job's own
 * thread, where finished is emitted.
 */
#include "trace_save_job.h"

#include <QtConcurrent>

#include <algorithm>

namespace kelvaro::ui {

TraceSaveJob::TraceSaveJob(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
    connect(&watcher_, &QFutureWatcher<ExportOutcome>::finished, this,
            [this] { emit finished(watcher_.result()); });
}

TraceSaveJob::~TraceSaveJob() {
    // The wait is needed because the running content holds pointers to done_ and cancel_; setting
    // the flag first keeps it short.
    cancel_ = true;
    watcher_.waitForFinished();
}

bool TraceSaveJob::start(const QString& downloads, const LocalTime& time,
                         std::filesystem::path journal, std::uint64_t end) {
    return start(downloads, time, end,
                 [journal = std::move(journal), end](std::atomic<std::uint64_t>* done,
                                                     const std::atomic<bool>* cancel) {
                     return journalContent(journal, end, done, cancel);
                 });
}

bool TraceSaveJob::start(const QString& downloads, const LocalTime& time, std::uint64_t total,
                         const ContentMaker& make) {
    if (running()) {
        return false;
    }
    // Reset only after the running check, since a save under way still uses both atomics.
    done_ = 0;
    total_ = total;
    cancel_ = false;
    TraceContent content = make(&done_, &cancel_);
    watcher_.setFuture(QtConcurrent::run(&pool_, [downloads, time, content = std::move(content)] {
        return exportTrace(downloads, time, content);
    }));
    return true;
}

double TraceSaveJob::share() const {
    // Nothing to read counts as done. 300 of 1200 bytes give 0.25, and a count past the total is
    // held at 1.
    return total_ == 0 ? 1.0 : std::min(1.0, static_cast<double>(done_) / total_);
}

}  // namespace kelvaro::ui
