// What every publishing sink shares: its outgoing queue on disk and the lock on it, a thread of
// its own that sends from the queue, and its state as the recorder and the window read it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "acquisition/file_lock.h"
#include "publish/outgoing_queue.h"
#include "publish/reading_sink.h"

namespace kelvaro {

class QueuedSink : public ReadingSink {
  public:
    // The longest wait between two tries, and the wait after a refusal.
    static constexpr int longestWaitSeconds = 30;

    QueuedSink(const QueuedSink&) = delete;
    QueuedSink& operator=(const QueuedSink&) = delete;

    SinkStatus status() const override;

  protected:
    // Opens the queue in queueFolder. Throws FileError, or SinkSettingsError when another
    // program holds the queue.
    QueuedSink(const std::filesystem::path& queueFolder, std::uint64_t queueBytes);
    ~QueuedSink() override;

    // Starts the sink's thread.
    void startSending(std::function<void()> send);
    // Asks the thread to stop and waits for it: the first thing a sink's destructor does, while
    // what the thread uses is still there.
    void stopSending();
    // With mutex_ held: queues the entry, or throws FileError, the thread's own failure first.
    void queue(std::string_view entry);
    // With mutex_ held, on the thread: the queue could not be written; the next publish says so.
    void failed(const std::string& why) { failure_ = why; }
    // With mutex_ held: the wait before the next try of a server that could not be reached,
    // doubled for the one after, up to longestWaitSeconds; from 1 s again once it answered.
    int backOff();
    void answered() { nextWait_ = 1; }

  private:
    // Taken before the queue is opened: only the program that holds it opens the queue.
    std::unique_ptr<FileLock> lock_;

  protected:
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a stop asked for, or readings that should go at once
    OutgoingQueue queue_;
    SinkStatus status_;
    bool stopping_ = false;
    // A sink that sends in batches counts here the readings queued since it took its last one:
    // they are gathered for the next, not held back.
    std::uint64_t gathering_ = 0;

  private:
    int nextWait_ = 1;
    std::string failure_;
    std::thread thread_;
};

}  // namespace kelvaro
