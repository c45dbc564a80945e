// The track of the timeline: the whole recording from its first reading to its last, the spans
// that hold readings filled and the gaps left empty, and the cursor as an orange line. A click or
// a drag moves the cursor there.
#pragma once

#include <QWidget>

#include <vector>

namespace kelvaro::ui {

class RecordingReview;

class TimelineTrack : public QWidget {
    Q_OBJECT
  public:
    explicit TimelineTrack(RecordingReview& review, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {400, 24}; }
    // The recording's time at x, and the x of a time, in the track's width.
    std::int64_t timeAt(int x) const;
    int xOf(std::int64_t time) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    // Which columns of the track hold a reading: taken again when the width or the recording
    // changes.
    void findCovered();

    RecordingReview& review_;
    std::vector<bool> covered_;
};

}  // namespace kelvaro::ui
