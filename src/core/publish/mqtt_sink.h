// Publishes every reading to an MQTT broker with QoS 1, on a thread of its own, from an
// outgoing queue on disk: a reading leaves the queue once the broker has acknowledged all its
// messages, and one that waits goes out, in order, when the broker is back or the program
// starts again. A broker that cannot be reached is tried again with a wait that doubles up to
// 30 s; a refused login waits 30 s between tries.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "acquisition/file_lock.h"
#include "publish/mqtt_settings.h"
#include "publish/queued_sink.h"
#include "publish/sink_status.h"
#include "store/reading.h"

struct mosquitto;

namespace kelvaro {

// Throws SinkSettingsError unless the file holds at least one certificate that parses.
void checkCaFile(const std::filesystem::path& file);

class MqttSink : public QueuedSink {
  public:
    // Readings in flight at once; the rest wait in the queue.
    static constexpr std::size_t readingsInFlight = 32;

    // Opens the queue in queueFolder and starts connecting. Throws FileError, or
    // SinkSettingsError when another program holds the queue.
    MqttSink(MqttSettings settings, const std::filesystem::path& queueFolder,
             std::uint64_t queueBytes = OutgoingQueue::defaultBytesAtMost);
    // Says "offline", waits up to stopWaitMs for what is in flight, and stops; what is not
    // acknowledged stays in the queue for the next start.
    ~MqttSink() override;

    // Queues the reading; it goes out at once when connected. Throws FileError when the queue
    // cannot keep it.
    void publish(const StoredReading& reading) override;
    std::string name() const override { return "MQTT"; }
    std::string server() const override { return "broker " + settings_.broker(); }

  private:
    // A reading sent: how many of its messages the broker has still to acknowledge, and whether
    // all of them went out (a failing connection may stop half way).
    struct InFlight {
        int unacknowledged = 0;
        bool whole = false;
    };

    void run();
    // One connection, served until it ends; the seconds to wait before the next.
    int serve(struct mosquitto* client);
    void stopWhenAsked(struct mosquitto* client);
    // Taken, and forgotten.
    std::string lastLibraryError();
    void connected(struct mosquitto* client, int code);
    void acknowledged(struct mosquitto* client, int mid, int reason);
    void sendWhatWaits(struct mosquitto* client);
    void setLink(SinkStatus::Link link, std::string reason,
                 SinkStatus::Cause cause = SinkStatus::Cause::other);
    void waitBeforeTrying(int seconds);

    MqttSettings settings_;
    std::string clientId_;
    struct mosquitto* client_ = nullptr;  // while connected
    std::deque<InFlight> inFlight_;
    std::uint64_t frontIndex_ = 0;  // of inFlight_'s front, counted on this connection
    std::map<int, std::uint64_t> readingOfMessage_;  // a message id: the index of its reading
    bool refused_ = false;
    std::mutex errorMutex_;
    std::string libraryError_;  // the last error the library logged
};

}  // namespace kelvaro
