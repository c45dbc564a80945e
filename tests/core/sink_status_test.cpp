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
         "MQTT: 1,204 waiting"},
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
