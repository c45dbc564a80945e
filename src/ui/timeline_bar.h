// The strip under the app bar while a recording is open: play and pause, the speed, the track
// of the whole recording with its cursor, and the way back to live.
#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QToolButton;

namespace kelvaro::ui {

class RecordingReview;
class TimelineTrack;

class TimelineBar : public QWidget {
    Q_OBJECT
  public:
    // The buttons show the window's actions: play (Space) and back to live (Esc).
    TimelineBar(RecordingReview& review, QAction* play, QAction* backToLive,
                QWidget* parent = nullptr);
    QComboBox* speedList() const { return speeds_; }
    TimelineTrack* track() const { return track_; }
    QToolButton* playButton() const { return playButton_; }

  private:
    QToolButton* playButton_;
    QComboBox* speeds_;
    TimelineTrack* track_;
};

}  // namespace kelvaro::ui
