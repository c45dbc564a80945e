// The lines of one frame gathered from a file that writes a frame as four lines in the order
// phase1, phase2, phase3, sum, all of one time (JSON lines, a readings CSV): a frame is its own
// four lines, whole and in order, or it is counted as lost with the line that broke it named;
// it is never pieced together from the lines of two frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "recordings/recording_lines.h"
#include "store/reading.h"

namespace kelvaro {

template <typename Line>
class FrameGathering {
  public:
    // lineWord names a line of the file in messages: "line", "row".
    FrameGathering(UnreadableLines& unreadable, std::string_view lineWord)
        : unreadable_(unreadable), word_(lineWord) {}

    // A line that reads: its place in the frame (0 for phase1) and the time it carries. True
    // when it completes a frame, which frame() then holds.
    bool take(std::uint64_t number, std::size_t place, std::string_view time, Line line) {
        if (count_ > 0 && (place != count_ || time != time_)) {
            loseUnfinished();
        }
        if (place != count_) {
            unreadable_.add(number, 1,
                            lineText(number) + ": a " + std::string(readingLineNames[place]) + " " +
                                word_ + " without the " + word_ + "s before it in its frame");
            return false;
        }
        if (count_ == 0) {
            first_ = number;
            time_.assign(time);
        }
        frame_[count_++] = std::move(line);
        if (count_ < frame_.size()) {
            return false;
        }
        count_ = 0;
        return true;
    }

    // A line that does not read loses the frame under way with it.
    void refuse(std::uint64_t number, const std::string& reason) {
        if (count_ > 0) {
            unreadable_.add(first_, count_ + 1, reason);
            count_ = 0;
        } else {
            unreadable_.add(number, 1, reason);
        }
    }

    // A frame that was whole but breaks the rules of a frame: its four lines are lost.
    void lose(const std::string& reason) { unreadable_.add(first_, frame_.size(), reason); }

    // At the file's end a frame under way lacks its last lines.
    void finish() {
        if (count_ > 0) {
            loseUnfinished();
        }
    }

    const std::array<Line, readingLines>& frame() const { return frame_; }
    std::array<Line, readingLines>& frame() { return frame_; }
    std::uint64_t firstLine() const { return first_; }
    const std::string& time() const { return time_; }

  private:
    void loseUnfinished() {
        unreadable_.add(first_, count_,
                        lineText(first_) + ": a frame without its " +
                            std::string(readingLineNames[count_]) + " " + word_);
        count_ = 0;
    }

    UnreadableLines& unreadable_;
    std::string word_;
    std::array<Line, readingLines> frame_{};
    std::size_t count_ = 0;
    std::uint64_t first_ = 0;
    std::string time_;
};

}  // namespace kelvaro
