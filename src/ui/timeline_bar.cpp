#include "timeline_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

#include "qt_text.h"
#include "recording_review.h"
#include "timeline_track.h"
#include "views/review_texts.h"

namespace kelvaro::ui {

TimelineBar::TimelineBar(RecordingReview& review, QAction* play, QAction* backToLive,
                         QWidget* parent)
    : QWidget(parent),
      playButton_(new QToolButton(this)),
      speeds_(new QComboBox(this)),
      track_(new TimelineTrack(review, this)) {
    setAutoFillBackground(true);
    playButton_->setDefaultAction(play);
    playButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    playButton_->setFocusPolicy(Qt::NoFocus);
    // As wide as "Pause", so that the track does not move when play starts.
    playButton_->setMinimumWidth(playButton_->fontMetrics().horizontalAdvance("Pause") + 16);
    for (const int speed : playSpeeds) {
        speeds_->addItem(qtext(speedText(speed)), speed);
    }
    speeds_->setToolTip("Recorded time played in a second");
    speeds_->setFocusPolicy(Qt::NoFocus);
    speeds_->setCurrentIndex(speeds_->findData(review.speed()));
    connect(speeds_, &QComboBox::activated, this,
            [this, &review](int index) { review.setSpeed(speeds_->itemData(index).toInt()); });
    auto* back = new QToolButton(this);
    back->setDefaultAction(backToLive);
    back->setToolButtonStyle(Qt::ToolButtonTextOnly);
    back->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(playButton_);
    layout->addWidget(speeds_);
    layout->addWidget(track_, 1);
    layout->addWidget(back);
}

}  // namespace kelvaro::ui
