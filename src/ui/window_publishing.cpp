#include "window_publishing.h"

#include "files/file_error.h"
#include "publish/reading_sinks.h"
#include "publish/sink_status.h"

namespace kelvaro::ui {

void WindowPublishing::apply(const PublishSettings& settings, const PublishSecrets& secrets,
                             const std::string& portName) {
    sinks_.clear();  // their queues are let go before they are opened again
    stopped_.clear();
    settings_ = {};
    sinks_ = makeReadingSinks(settings, secrets, portName, queues_);
    settings_ = settings;
}

void WindowPublishing::frameStored(const FrameRecords& records, const LocalTime& pollTime) {
    if (sinks_.empty()) {
        return;
    }
    const StoredReading reading = storedReadingOf(records, pollTime);
    for (auto sink = sinks_.begin(); sink != sinks_.end();) {
        try {
            (*sink)->publish(reading);
            ++sink;
        } catch (const FileError& e) {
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
    const auto line = [&detail](const std::string& text) {
        detail.append(detail.empty() ? "" : "\n").append(text);
    };
    for (const auto& sink : sinks_) {
        line(sinkStatusText(sink->name(), sink->server(), sink->status()));
    }
    for (const std::string& why : stopped_) {
        line(why);
    }
    return detail;
}

}  // namespace kelvaro::ui
