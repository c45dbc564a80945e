// A server past the bench that every reading goes to (an MQTT broker, InfluxDB), through an
// outgoing queue of its own, and what it says of itself.
#pragma once

#include <string>

#include "publish/sink_status.h"
#include "store/reading.h"

namespace kelvaro {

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
