// The review of an opened recording: the recording, where its cursor stands, the screens'
// history at the cursor, and play at a speed. The live acquisition goes on beside it.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "classes/phases.h"
#include "recordings/opened_recording.h"
#include "text/local_time.h"
#include "views/review_cursor.h"

class QTimer;

namespace kelvaro::ui {

class RecordingReview : public QObject {
    Q_OBJECT
  public:
    // Play moves the cursor every playTickMs against the clock's steady milliseconds.
    static constexpr int playTickMs = 40;

    RecordingReview(const Clock& clock, QObject* parent = nullptr);
    ~RecordingReview() override;

    // Reviews the recording from the reading at index, or from its last.
    void open(std::shared_ptr<OpenedRecording> recording,
              std::optional<std::uint64_t> index = std::nullopt);
    void close();
    bool active() const { return recording_ != nullptr; }
    const OpenedRecording* recording() const { return recording_.get(); }

    // Only while active.
    std::uint64_t cursor() const { return cursor_->index(); }
    const Phases& phases() const { return phases_; }
    std::optional<LocalTime> cursorTime() const;
    // "NAME · 2026-12-17 14:03:07, reading 1,204 of 86,400"
    QString title() const;

    void moveTo(std::uint64_t index);
    void step(std::int64_t readings);
    void jumpTo(std::int64_t time);
    void togglePlay();
    bool playing() const { return cursor_ && cursor_->playing(); }
    int speed() const { return speed_; }
    void setSpeed(int speed);
    // One step of play, as its timer makes it.
    void playTick();

  signals:
    void opened();
    void closed();
    void cursorMoved();
    void playingChanged(bool playing);
    // The recording's store could not be read back; the review has closed.
    void failed(const QString& message);

  private:
    void showCursor();

    const Clock& clock_;
    std::shared_ptr<OpenedRecording> recording_;
    std::optional<ReviewCursor> cursor_;
    Phases phases_;
    int speed_ = 60;
    QTimer* playTimer_;
};

}  // namespace kelvaro::ui
