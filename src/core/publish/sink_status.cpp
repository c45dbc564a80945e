#include "publish/sink_status.h"

#include "text/grouped_count.h"

namespace kelvaro {

namespace {

std::string waitingText(std::uint64_t waiting) {
    if (waiting == 0) {
        return "queue empty";
    }
    return groupedCount(waiting) + (waiting == 1 ? " reading waiting" : " readings waiting");
}

// "2", "at least 2"
std::string lostText(const SinkStatus& status) {
    return (status.damagedExactly ? "" : "at least ") + groupedCount(status.damaged);
}

}  // namespace

std::string sinkStatusText(std::string_view sink, std::string_view server,
                           const SinkStatus& status) {
    std::string text(sink);
    text += ": ";
    switch (status.link) {
        case SinkStatus::Link::connecting:
            text.append("connecting to ").append(server);
            break;
        case SinkStatus::Link::connected:
            text += "connected";
            break;
        case SinkStatus::Link::unreachable:
            text.append(server).append(" unreachable (").append(status.reason).append(")");
            break;
        case SinkStatus::Link::refused:
            text.append(server)
                .append(" refused ")
                .append(status.reason)
                .append("; tried again every 30 s");
            break;
    }
    text.append("; ").append(waitingText(status.waiting));
    if (status.dropped > 0) {
        text += "; the queue was full: " + groupedCount(status.dropped) +
                (status.dropped == 1 ? " oldest reading dropped" : " oldest readings dropped");
    }
    if (status.damaged > 0) {
        text += "; the queue was damaged: " + lostText(status) +
                (status.damaged == 1 ? " reading lost" : " readings lost");
    }
    if (status.headDamaged) {
        text += "; the queue's head file was damaged: everything it held is sent again";
    }
    return text;
}

std::string sinkStatusWord(std::string_view sink, const SinkStatus& status) {
    std::string text(sink);
    if (status.link == SinkStatus::Link::connected && status.waiting == 0) {
        text += " \u2713";
    } else {
        text += ": " + groupedCount(status.waiting) + " waiting";
    }
    if (status.damaged > 0) {
        text += ", " + lostText(status) + " lost";
    }
    return text;
}

}  // namespace kelvaro
