/*
 * Lays out the playback strip, a row of buttons, speed list and track above a banner, and ties it
 * to the RecordingReview it is given. Play, reload and back to live act through the QActions
 * passed in, while the speed list sets the review's speed directly. The review's opened signal is
 * what fills or hides the banner, so the banner starts hidden.
 */
#include "timeline_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "qt_text.h"
#include "recording_review.h"
#include "timeline_track.h"
#include "views/review_texts.h"

namespace kelvaro::ui {

TimelineBar::TimelineBar(RecordingReview& review, QAction* play, QAction* reload,
                         QAction* backToLive, QWidget* parent)
    : QWidget(parent),
      playButton_(new QToolButton(this)),
      banner_(new ElidedLabel(ElidedLabel::Width::ofRoom, this)),
      speeds_(new QComboBox(this)),
      track_(new TimelineTrack(review, this)) {
    setAutoFillBackground(true);
    playButton_->setDefaultAction(play);
    playButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Without focus the button cannot take the Space key for itself, so the key stays free for the
    // window's play action.
    playButton_->setFocusPolicy(Qt::NoFocus);
    // As wide as "Pause", so that the track does not move when play starts.
    playButton_->setMinimumWidth(playButton_->fontMetrics().horizontalAdvance("Pause") + 16);
    for (const int speed : playSpeeds) {
        // The number travels as the item's data, so the handler below reads the speed from there
        // and never parses the shown text.
        speeds_->addItem(qtext(speedText(speed)), speed);
    }
    speeds_->setToolTip("Recorded time played in a second");
    speeds_->setFocusPolicy(Qt::NoFocus);
    // findData answers -1 for a speed that is not in the list, and the box then shows no choice.
    speeds_->setCurrentIndex(speeds_->findData(review.speed()));
    // activated comes only from the user's choice, so setting the index in code does not write the
    // speed back to the review.
    connect(speeds_, &QComboBox::activated, this,
            [this, &review](int index) { review.setSpeed(speeds_->itemData(index).toInt()); });
    const auto button = [this](QAction* action) {
        auto* shown = new QToolButton(this);
        shown->setDefaultAction(action);
        shown->setToolButtonStyle(Qt::ToolButtonTextOnly);
        shown->setFocusPolicy(Qt::NoFocus);
        return shown;
    };
    QToolButton* again = button(reload);
    QToolButton* back = button(backToLive);

    QPalette warning = banner_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB7, 0x1C, 0x1C));
    banner_->setPalette(warning);
    banner_->hide();
    connect(&review, &RecordingReview::opened, this, [this, &review] { showBanner(review); });

    auto* row = new QHBoxLayout;
    row->addWidget(playButton_);
    row->addWidget(speeds_);
    row->addWidget(track_, 1);
    row->addWidget(again);
    row->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(2);
    layout->addLayout(row);
    layout->addWidget(banner_);
}

// Needs an open recording, as recording() is dereferenced unchecked; it is called only from the
// opened signal.
void TimelineBar::showBanner(RecordingReview& review) {
    const RecordingContent& content = review.recording()->content();
    const QString text = qtext(recordingBanner(content));
    banner_->showText(text, qtext(content.unreadable.firstReason));
    banner_->setVisible(!text.isEmpty());
}

}  // namespace kelvaro::ui
