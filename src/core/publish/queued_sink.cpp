#include "publish/queued_sink.h"

#include <algorithm>

#include "files/file_error.h"

namespace kelvaro {

QueuedSink::QueuedSink(const std::filesystem::path& queueFolder, std::uint64_t queueBytes)
    : lock_(lockQueueFolder(queueFolder)), queue_(queueFolder, queueBytes) {
    status_.waiting = queue_.size();
}

QueuedSink::~QueuedSink() {
    stopSending();
}

void QueuedSink::startSending(std::function<void()> send) {
    thread_ = std::thread(std::move(send));
}

void QueuedSink::stopSending() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void QueuedSink::queue(std::string_view entry) {
    if (!failure_.empty()) {
        throw FileError(failure_);
    }
    queue_.push(entry);
}

int QueuedSink::backOff() {
    const int wait = nextWait_;
    nextWait_ = std::min(nextWait_ * 2, longestWaitSeconds);
    return wait;
}

SinkStatus QueuedSink::status() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    SinkStatus status = status_;
    status.waiting = queue_.size();
    status.dropped = queue_.dropped();
    status.damaged = queue_.damaged();
    status.damagedExactly = queue_.damagedExactly();
    status.headDamaged = queue_.headDamaged();
    // What was sent or is gathered while no failure is known flows; the rest of the queue is a
    // backlog. Once the server failed, all of it is held back.
    const bool flowing =
        status.link == SinkStatus::Link::connected || status.link == SinkStatus::Link::connecting;
    status.inFlow = flowing ? std::min(status.waiting, queue_.sent() + gathering_) : 0;
    return status;
}

}  // namespace kelvaro
