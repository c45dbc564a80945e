/*
 * Appends one JSON line per frame to a file, or does nothing when it was built without a path: the
 * closed stream itself is the mark for that, and record tests it.
 */
#include "frame_log.h"

#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace kelvaro::sim {

FrameLog::FrameLog(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // A log left at this path by an earlier run is emptied.
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        throw std::runtime_error("cannot write the log " + path);
    }
}

void FrameLog::record(std::int64_t frame, const std::vector<Fault>& faults,
                      const std::string& garbage, const std::string& text) {
    if (!file_.is_open()) {
        return;
    }
    auto names = nlohmann::ordered_json::array();
    for (Fault fault : faults) {
        names.push_back(faultName(fault));
    }
    // Taken as the frame's last byte went: where a reading's way to a server begins.
    const auto sentMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // JSON text must be UTF-8 and dump throws on other bytes, so each byte becomes a character
    // first: 0xE9 is written as U+00E9.
    const nlohmann::ordered_json line = {{"frame", frame},
                                         {"faults", names},
                                         {"garbage", latin1ToUtf8(garbage)},
                                         {"text", latin1ToUtf8(text)},
                                         {"sentMs", sentMs}};
    // Flushed line by line, so that a program reading along sees each frame at once.
    file_ << line.dump() << '\n' << std::flush;
}

}  // namespace kelvaro::sim
