// The span of time that the Trends screen shows, and how a user moves it: the wheel zooms around
// the pointer, a drag or the arrows pan, a selection or an event shows its own span, Home shows
// the whole run. While its right end is the run's end, the span follows the newest reading, as
// the Debug view follows its last line; moved back from the end it stays where it was put, and
// follows again when moved back to the end or asked to (End).
#pragma once

#include <cstdint>

namespace kelvaro {

class TrendsSpan {
  public:
    // The shortest span shown: ten seconds of readings at least, whatever the zoom; a run
    // shorter than that is shown whole, across the whole chart.
    static constexpr std::int64_t shortestSeconds = 10;

    // The run's readings go from first to end (a second after the newest). Told at each
    // refresh: a span that follows moves with the end, the whole run grows with it.
    void runIs(std::int64_t first, std::int64_t end);

    std::int64_t from() const { return from_; }
    std::int64_t to() const { return to_; }
    std::int64_t length() const { return to_ - from_; }
    bool following() const { return following_; }

    // Zooms by factor (below 1: in) keeping the time at share (0 at the left, 1 at the right)
    // where it is on the chart; the span stays between ten seconds and the whole run.
    void zoom(double factor, double share);
    // Moves the span by so many seconds (later when positive), within the run.
    void pan(std::int64_t seconds);
    // Shows exactly that span (a selection, an event), within the run.
    void show(std::int64_t from, std::int64_t to);
    // The whole run, growing with it.
    void showWholeRun();
    // Back to the end with the same length, following.
    void follow();

  private:
    std::int64_t runLength() const { return runEnd_ - runFirst_; }
    std::int64_t shortest() const;
    // Puts the span of that length starting at from inside the run, and follows when it ends
    // at the run's end.
    void place(std::int64_t from, std::int64_t length);

    std::int64_t runFirst_ = 0;
    std::int64_t runEnd_ = 0;
    std::int64_t from_ = 0;
    std::int64_t to_ = shortestSeconds;
    bool following_ = true;
    bool wholeRun_ = true;
};

}  // namespace kelvaro
