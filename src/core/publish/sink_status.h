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
    // Readings not yet acknowledged that the queue found damaged at the start, which no server
    // will have: exactly so many, or at least so many when their count is not known.
    std::uint64_t damaged = 0;
    bool damagedExactly = true;
    // What the server had acknowledged was not known at the start: all is sent again.
    bool headDamaged = false;
    // What stands behind an unreachable or refused link, for the status line's few words; the
    // reason says it in full.
    enum class Cause { other, tls, login, readings };
    Cause cause = Cause::other;
    // Of those waiting, the readings on their way in the normal flow, which nothing holds back:
    // the batch being gathered, and what was sent and awaits its acknowledgement.
    std::uint64_t inFlow = 0;

    // The readings a failure or a backlog holds back.
    std::uint64_t heldBack() const { return waiting > inFlow ? waiting - inFlow : 0; }

    // A change worth saying: another link or reason, more dropped, damage found; not a count
    // alone.
    bool saysOtherThan(const SinkStatus& before) const {
        return link != before.link || reason != before.reason || cause != before.cause ||
               dropped != before.dropped || damaged != before.damaged ||
               damagedExactly != before.damagedExactly || headDamaged != before.headDamaged;
    }
};

// "MQTT: broker 127.0.0.1:1883 unreachable (Connection refused); 1,204 readings waiting",
// "MQTT: connected; queue empty", "InfluxDB: connected; 1 reading being sent", "MQTT: broker
// 127.0.0.1:1883 refused the login (not authorised); tried again every 30 s; 3 readings
// waiting", then what the queue lost: "; the queue was damaged: at least 2 readings lost".
std::string sinkStatusText(std::string_view sink, std::string_view server,
                           const SinkStatus& status);

// The status line's short word: "MQTT ✓", "MQTT: connecting", "MQTT: 1,204 waiting" (a
// backlog), and when the link is down, why in a few words: "MQTT: login refused · 128
// waiting", "MQTT: unreachable", "MQTT: TLS failed", "InfluxDB: readings refused"; with ", 1
// lost" when the queue was found damaged. Only what is held back counts as waiting.
std::string sinkStatusWord(std::string_view sink, const SinkStatus& status);

}  // namespace kelvaro
