/*
 * Passes each stored reading to the current sinks and keeps the sinks of earlier meter names until
 * their queues are empty. sinks_ gets the new readings, draining_ only finishes sending, and
 * stopped_ holds the reasons shown in the status. apply() starts afresh and drops both sets, while
 * follow() moves the current set to draining_ before making the new one.
 */
#include "window_publishing.h"

#include "files/file_error.h"
#include "publish/reading_sinks.h"
#include "publish/sink_status.h"

namespace kelvaro::ui {

void WindowPublishing::apply(const PublishSettings& settings, const PublishSecrets& secrets,
                             const MeterName& meter) {
    draining_.clear();  // settings chosen anew replace every sink
    replaceSinks(settings, secrets, meter);
}

void WindowPublishing::replaceSinks(const PublishSettings& settings, const PublishSecrets& secrets,
                                    const MeterName& meter) {
    sinks_.clear();  // their queues are let go before they are opened again
    stopped_.clear();
    // Blanked before the sinks are made: if making them throws, settings() and publishing() both
    // say that nothing is published.
    settings_ = {};
    sinks_ = makeReadingSinks(settings, secrets, meter, queues_);
    settings_ = settings;
    meter_ = meter;
}

void WindowPublishing::follow(const MeterName& meter, const PublishSecrets& secrets) {
    // A name of origin given does not depend on the port, so a new connection leaves it alone.
    if (sinks_.empty() || meter_.origin == MeterName::Origin::given) {
        return;
    }
    if (meter.name == meter_.name) {
        meter_ = meter;  // the same adapter on a port of another name
        return;
    }
    // A copy, because replaceSinks takes a reference and blanks settings_ before it reads the
    // argument.
    const PublishSettings settings = settings_;
    // Moved out first, as replaceSinks clears sinks_ and would destroy the sinks that still have
    // readings waiting.
    Draining before{meter_, std::move(sinks_)};
    sinks_.clear();
    try {
        replaceSinks(settings, secrets, meter);
    } catch (const std::exception& e) {
        // Added after replaceSinks has cleared stopped_, so the reason survives. The old sinks go
        // on draining whether or not the new ones could be made.
        stopped_.push_back(publishingAsText(meter) + ": stopped: " + e.what());
    }
    draining_.push_back(std::move(before));
}

void WindowPublishing::dropDrained() {
    for (Draining& before : draining_) {
        // Drops single sinks first, then the names left without any, so one slow server does not
        // hold back the sink of another.
        std::erase_if(before.sinks, [](const auto& sink) { return sink->status().waiting == 0; });
    }
    std::erase_if(draining_, [](const Draining& before) { return before.sinks.empty(); });
}

void WindowPublishing::frameStored(const FrameRecords& records, const LocalTime& pollTime) {
    if (sinks_.empty()) {
        return;
    }
    const StoredReading reading = storedReadingOf(records, pollTime);
    // The iterator moves on only after a successful publish; otherwise erase gives the next sink.
    // One sink's FileError thus does not keep the reading from the others.
    for (auto sink = sinks_.begin(); sink != sinks_.end();) {
        try {
            (*sink)->publish(reading);
            ++sink;
        } catch (const FileError& e) {
            // The name is read before the erase, which destroys the sink.
            stopped_.push_back((*sink)->name() + ": stopped: " + e.what());
            sink = sinks_.erase(sink);
        }
    }
}

std::string WindowPublishing::statusWords() const {
    std::string words;
    for (const auto& sink : sinks_) {
        words.append(" \u00B7 ").append(sinkStatusWord(sink->name(), sink->status()));
    }
    return words;
}

std::string WindowPublishing::statusDetail() const {
    // Appended line by line: GCC 12 takes a literal joined to a string for an overlapping copy.
    std::string detail;
    // Puts the line break before every line but the first, so the text neither starts nor ends
    // with an empty line, whichever parts are present.
    const auto line = [&detail](const std::string& text) {
        detail.append(detail.empty() ? "" : "\n").append(text);
    };
    if (!sinks_.empty()) {
        line(publishingAsText(meter_));
    }
    for (const auto& sink : sinks_) {
        line(sinkStatusText(sink->name(), sink->server(), sink->status()));
    }
    for (const Draining& before : draining_) {
        line(stillSendingText(before.meter));
        for (const auto& sink : before.sinks) {
            line(sinkStatusText(sink->name(), sink->server(), sink->status()));
        }
    }
    for (const std::string& why : stopped_) {
        line(why);
    }
    return detail;
}

}  // namespace kelvaro::ui
