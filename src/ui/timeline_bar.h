// The strip under the app bar while a recording is open: play and pause, the speed, the track
// of the whole recording with its cursor, and the way back to live.
#pragma once

#include <QWidget>

#include "elided_label.h"

class QAction;
class QComboBox;
class QToolButton;

namespace kelvaro::ui {

class RecordingReview;
class TimelineTrack;

class TimelineBar : public QWidget {
    Q_OBJECT
  public:
    // The buttons show the window's actions: play (Space), reload (F5) and back to live (Esc).
    TimelineBar(RecordingReview& review, QAction* play, QAction* reload, QAction* backToLive,
                QWidget* parent = nullptr);
    QComboBox* speedList() const { return speeds_; }
    TimelineTrack* track() const { return track_; }
    QToolButton* playButton() const { return playButton_; }
    // Under the track, what of the recording is not whole or in order; hidden when all is.
    ElidedLabel* banner() const { return banner_; }

  private:
    void showBanner(RecordingReview& review);

    QToolButton* playButton_;
    ElidedLabel* banner_;
    QComboBox* speeds_;
    TimelineTrack* track_;
};

}  // namespace kelvaro::ui
