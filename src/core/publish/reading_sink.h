// A server past the bench that every reading goes to (an MQTT broker, InfluxDB), through an
// outgoing queue of its own, and what it says of itself.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "acquisition/file_lock.h"

#include "publish/sink_status.h"
#include "store/reading.h"

namespace kelvaro {

// The settings name a file that cannot serve: a CA file that does not parse, a queue that
// another recorder holds.
class SinkSettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Makes the queue's folder and takes its lock, held while the sink lives: two recorders on one
// queue would send each other's readings. Throws FileError, or SinkSettingsError when another
// program holds it.
std::unique_ptr<FileLock> lockQueueFolder(const std::filesystem::path& folder);

class ReadingSink {
  public:
    virtual ~ReadingSink() = default;
    // Queues the reading; throws FileError when the queue cannot keep it.
    virtual void publish(const StoredReading& reading) = 0;
    virtual SinkStatus status() const = 0;
    // "MQTT"
    virtual std::string name() const = 0;
    // "broker 127.0.0.1:1883"
    virtual std::string server() const = 0;
};

}  // namespace kelvaro
