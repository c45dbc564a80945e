/*
 * Puts a sink's status into words at two lengths: a full sentence with the server and the reason,
 * and a short word for the status line. Both work from the SinkStatus alone and keep nothing
 * between calls. They split the waiting readings by heldBack and word damage through lostText, so
 * the two texts agree on the counts.
 */
#include "publish/sink_status.h"

#include "text/grouped_count.h"

namespace kelvaro {

namespace {

std::string readingsText(std::uint64_t count) {
    return groupedCount(count) + (count == 1 ? " reading" : " readings");
}

std::string waitingText(const SinkStatus& status) {
    const std::uint64_t held = status.heldBack();
    // Derived from held so that the two parts add up to waiting: 10 waiting with 4 in flow reads
    // "6 readings waiting; 4 readings being sent".
    const std::uint64_t inFlow = status.waiting - held;
    if (held == 0 && inFlow == 0) {
        return "queue empty";
    }
    std::string text;
    if (held > 0) {
        text = readingsText(held) + " waiting";
    }
    if (inFlow > 0) {
        text.append(text.empty() ? "" : "; ").append(readingsText(inFlow)).append(" being sent");
    }
    return text;
}

// Why the link is down, as short as the status line needs it.
std::string_view downWords(const SinkStatus& status) {
    using Cause = SinkStatus::Cause;
    // Only TLS is told apart here; a login or readings cause on an unreachable link reads
    // "unreachable".
    if (status.link == SinkStatus::Link::unreachable) {
        return status.cause == Cause::tls ? "TLS failed" : "unreachable";
    }
    switch (status.cause) {
        case Cause::login:
            return "login refused";
        case Cause::readings:
            return "readings refused";
        case Cause::tls:
            return "TLS failed";
        case Cause::other:
            break;
    }
    return "refused";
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
            // The reason is the object of "refused", as in "the login (...)", so it takes no
            // brackets of its own. The 30 s is plain text: it must change along with
            // QueuedSink::longestWaitSeconds.
            text.append(server)
                .append(" refused ")
                .append(status.reason)
                .append("; tried again every 30 s");
            break;
    }
    text.append("; ").append(waitingText(status));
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
    const std::uint64_t held = status.heldBack();
    const bool down =
        status.link == SinkStatus::Link::unreachable || status.link == SinkStatus::Link::refused;
    // The order decides what shows: a link that is down comes before a backlog, and a backlog
    // before the link's own state. A connected sink with 5 readings held back reads "MQTT: 5
    // waiting", without the check mark.
    if (down) {
        text.append(": ").append(downWords(status));
        if (held > 0) {
            text += " \u00B7 " + groupedCount(held) + " waiting";
        }
    } else if (held > 0) {
        text += ": " + groupedCount(held) + " waiting";
    } else if (status.link == SinkStatus::Link::connected) {
        text += " \u2713";
    } else {
        text += ": connecting";
    }
    // Added whatever the link's state, so even a connected sink can read "MQTT ✓, at least 2
    // lost".
    if (status.damaged > 0) {
        text += ", " + lostText(status) + " lost";
    }
    return text;
}

}  // namespace kelvaro
