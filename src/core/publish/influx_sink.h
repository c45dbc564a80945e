// Writes every reading to InfluxDB over HTTP (line protocol, through libcurl), on a thread of
// its own, from an outgoing queue on disk: in batches of at most a second or 5,000 lines, each
// taken from the queue once the server answered 204. Each point's time is kept in the queue
// with its reading: a resend writes the very points again, which InfluxDB keeps once. A server that
// cannot be reached is tried again with a wait that doubles up to 30 s; one that refuses (a 4xx
// answer) waits 30 s between tries.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "publish/queued_sink.h"

namespace kelvaro {

struct InfluxSettings {
    std::string url;    // a write URL, checked by checkInfluxUrl
    std::string token;  // empty: none; else sent as "Authorization: Token …"
    std::string device;
};

class InfluxSink : public QueuedSink {
  public:
    static constexpr std::size_t linesInABatch = 5000;
    static constexpr int batchEveryMs = 1000;

    // Opens the queue in queueFolder and starts writing. Throws FileError, or
    // SinkSettingsError when another program holds the queue.
    InfluxSink(InfluxSettings settings, const std::filesystem::path& queueFolder,
               std::uint64_t queueBytes = OutgoingQueue::defaultBytesAtMost);
    // Writes what waits once more when the server is there, and stops; what is not written
    // stays in the queue for the next start.
    ~InfluxSink() override;

    void publish(const StoredReading& reading) override;
    std::string name() const override { return "InfluxDB"; }
    std::string server() const override { return "server " + server_; }

  private:
    struct Batch {
        std::string body;
        std::uint64_t readings = 0;
    };
    struct Answer {
        long code = 0;  // 0: no answer
        std::string reason;
        bool tls = false;  // no answer, for the TLS handshake or a certificate failed
    };

    void run();
    Batch nextBatch();
    Answer post(const std::string& body) const;
    // The wait before the next try, after the answer; 0 when all went well.
    int take(const Answer& answer, std::uint64_t readings);

    InfluxSettings settings_;
    std::string server_;
    std::optional<std::int64_t> lastPoint_;  // the time of the newest point queued
};

}  // namespace kelvaro
