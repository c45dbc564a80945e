// The move of a view that counts lines to its end: along an ease-in-out curve over a fixed
// time, as an animation draws it on frames of 50 ms (twenty a second), but woken only at the
// frames where the curve has reached another line. A bar of whole lines shows nothing new
// between them, and an animation's display-frame timer woke the program a dozen times for the
// four lines a second brings. Each frame drawn is a repaint and a round trip to the display,
// most of what the following costs: at a frame for each line, the four lines were four.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

class QScrollBar;

namespace kelvaro::ui {

class LineMotion : public QObject {
    Q_OBJECT
  public:
    LineMotion(QScrollBar& bar, int durationMs, QObject* parent = nullptr);

    // From the bar's value to `to`; a move under way gives way to the new one.
    void start(int to);
    void stop();
    bool running() const { return !times_.empty(); }
    // The motion as it stands after so many milliseconds of it: the bar takes that value, and
    // at the full time the motion ends. The real clock drives it otherwise.
    void setCurrentTime(int ms);

    static constexpr int frameMs = 50;

    // When, in milliseconds from the start, the curve reaches each value after the first on
    // the way from `from` to `to`: the moment it covers that share of the way, as the value an
    // animation gives (from plus the share of the way, cut to a whole line).
    static std::vector<int> stepTimes(int from, int to, int durationMs);
    // When the bar shows each of those values: at the first frame at or after the curve reaches
    // it, the last frame being the end of the move.
    static std::vector<int> drawnTimes(int from, int to, int durationMs);

  private:
    void showTime(int ms);
    void wake();

    QScrollBar& bar_;
    int durationMs_;
    int from_ = 0;
    int to_ = 0;
    std::vector<int> times_;  // empty when at rest
    QElapsedTimer clock_;
    QTimer timer_;
};

}  // namespace kelvaro::ui
