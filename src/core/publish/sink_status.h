// Where a publishing sink stands, and what the recorder and the window say of it: once a
// change, with what waits in its queue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

struct SinkStatus {
    enum class Link { connecting, connected, unreachable, refused };
    Link link = Link::connecting;
    // Why it is unreachable, in the library's or system's words; what it refused and why: "the
    // login (Connection Refused: not authorised.)".
    std::string reason;
    std::uint64_t waiting = 0;  // readings not yet acknowledged
    std::uint64_t dropped = 0;  // readings dropped from a full queue since the start

    // A change worth saying: another link or reason, or more dropped; not a count alone.
    bool saysOtherThan(const SinkStatus& before) const {
        return link != before.link || reason != before.reason || dropped != before.dropped;
    }
};

// "MQTT: broker 127.0.0.1:1883 unreachable (Connection refused); 1,204 readings waiting",
// "MQTT: connected; queue empty", "MQTT: broker 127.0.0.1:1883 refused the login (not
// authorised); tried again every 30 s; 3 readings waiting".
std::string sinkStatusText(std::string_view sink, std::string_view server,
                           const SinkStatus& status);

// "· MQTT ✓" or "· MQTT: 1,204 waiting": the status line's short word.
std::string sinkStatusWord(std::string_view sink, const SinkStatus& status);

}  // namespace kelvaro
