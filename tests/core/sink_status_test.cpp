// What the recorder and the window say of a publishing sink, word for word: its link, what
// waits, and what its queue lost.
#include <gtest/gtest.h>

#include "publish/sink_status.h"

namespace kelvaro {
namespace {

TEST(SinkStatus, SaysWhatTheQueueLost) {
    using Link = SinkStatus::Link;
    // Link, reason, waiting, dropped, damaged, damagedExactly, headDamaged.
    const struct {
        SinkStatus status;
        const char* text;
        const char* word;
    } cases[] = {
        {{Link::connected, "", 0, 0, 0, true, false},
         "MQTT: connected; queue empty",
         "MQTT \u2713"},
        {{Link::unreachable, "Connection refused", 1'204, 0, 0, true, false},
         "MQTT: broker 127.0.0.1:1883 unreachable (Connection refused); 1,204 readings waiting",
         "MQTT: unreachable \u00B7 1,204 waiting"},
        {{Link::connected, "", 0, 0, 1, true, false},
         "MQTT: connected; queue empty; the queue was damaged: 1 reading lost",
         "MQTT \u2713, 1 lost"},
        {{Link::connected, "", 3, 0, 2, false, false},
         "MQTT: connected; 3 readings waiting; the queue was damaged: at least 2 readings lost",
         "MQTT: 3 waiting, at least 2 lost"},
        {{Link::connecting, "", 103, 0, 0, true, true},
         "MQTT: connecting to broker 127.0.0.1:1883; 103 readings waiting; the queue's head file "
         "was damaged: everything it held is sent again",
         "MQTT: 103 waiting"},
        {{Link::connected, "", 0, 5, 1, true, false},
         "MQTT: connected; queue empty; the queue was full: 5 oldest readings dropped; the queue "
         "was damaged: 1 reading lost",
         "MQTT \u2713, 1 lost"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sinkStatusText("MQTT", "broker 127.0.0.1:1883", c.status), c.text);
        EXPECT_EQ(sinkStatusWord("MQTT", c.status), c.word);
    }
}

// The status line says why a link is down in a few words, the tooltip in full; and it counts as
// waiting only what a failure or a backlog holds back, not what is on its way.
TEST(SinkStatus, SaysWhyInAFewWordsAndCountsOnlyWhatIsHeldBack) {
    using Link = SinkStatus::Link;
    using Cause = SinkStatus::Cause;
    // Link, reason, waiting, dropped, damaged, damagedExactly, headDamaged, cause, inFlow.
    const struct {
        SinkStatus status;
        const char* text;
        const char* word;
    } cases[] = {
        {{Link::refused, "the login (Connection Refused: not authorised.)", 128, 0, 0, true, false,
          Cause::login, 0},
         "MQTT: broker 127.0.0.1:1883 refused the login (Connection Refused: not authorised.); "
         "tried again every 30 s; 128 readings waiting",
         "MQTT: login refused \u00B7 128 waiting"},
        {{Link::refused, "the readings (Not authorized)", 0, 0, 0, true, false, Cause::readings, 0},
         "MQTT: broker 127.0.0.1:1883 refused the readings (Not authorized); tried again every "
         "30 s; queue empty",
         "MQTT: readings refused"},
        {{Link::refused, "the login (Connection Refused: server unavailable.)", 1, 0, 0, true,
          false, Cause::other, 0},
         "MQTT: broker 127.0.0.1:1883 refused the login (Connection Refused: server "
         "unavailable.); tried again every 30 s; 1 reading waiting",
         "MQTT: refused \u00B7 1 waiting"},
        {{Link::unreachable, "A TLS error occurred.: certificate verify failed", 3, 0, 2, false,
          false, Cause::tls, 0},
         "MQTT: broker 127.0.0.1:1883 unreachable (A TLS error occurred.: certificate verify "
         "failed); 3 readings waiting; the queue was damaged: at least 2 readings lost",
         "MQTT: TLS failed \u00B7 3 waiting, at least 2 lost"},
        {{Link::unreachable, "Connection refused", 0, 0, 0, true, false, Cause::other, 0},
         "MQTT: broker 127.0.0.1:1883 unreachable (Connection refused); queue empty",
         "MQTT: unreachable"},
        // The reading gathered for the next batch, or sent and not yet acknowledged.
        {{Link::connected, "", 1, 0, 0, true, false, Cause::other, 1},
         "MQTT: connected; 1 reading being sent",
         "MQTT \u2713"},
        {{Link::connecting, "", 2, 0, 0, true, false, Cause::other, 2},
         "MQTT: connecting to broker 127.0.0.1:1883; 2 readings being sent",
         "MQTT: connecting"},
        // A backlog after the server came back: a batch on its way, the rest behind it.
        {{Link::connected, "", 3'000, 0, 0, true, false, Cause::other, 1'250},
         "MQTT: connected; 1,750 readings waiting; 1,250 readings being sent",
         "MQTT: 1,750 waiting"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sinkStatusText("MQTT", "broker 127.0.0.1:1883", c.status), c.text);
        EXPECT_EQ(sinkStatusWord("MQTT", c.status), c.word);
    }
}

// Damage found at the start is said once, with the first state.
TEST(SinkStatus, DamageFoundIsAChangeWorthSaying) {
    SinkStatus before;
    SinkStatus damaged = before;
    damaged.damaged = 1;
    EXPECT_TRUE(damaged.saysOtherThan(before));
    SinkStatus head = before;
    head.headDamaged = true;
    EXPECT_TRUE(head.saysOtherThan(before));
    SinkStatus more = before;
    more.waiting = 12;
    EXPECT_FALSE(more.saysOtherThan(before));
}

}  // namespace
}  // namespace kelvaro
