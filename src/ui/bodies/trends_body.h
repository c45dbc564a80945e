// The Trends screen: the whole run over time, from a month down to seconds while readings go on
// arriving. Over the charts, the choice of the fourth chart, Follow, Limits… and Save image…;
// under them, the limit events (a click shows one, and the keys go on moving the charts) and the
// statistics of a marked span, with Copy and Save readings….
#pragma once

#include <QString>

#include <optional>

#include "bodies/body.h"
#include "bodies/limit_event_list.h"
#include "run_limits.h"
#include "store/run_readings.h"
#include "views/span_statistics.h"
#include "views/trends_charts.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kelvaro::ui {

class TrendsView;

class TrendsBody : public Body {
    Q_OBJECT
  public:
    // The run's readings as they come.
    TrendsBody(const RunReadings& readings, RunLimits& limits, QWidget* parent = nullptr);
    // A recording's readings, whole, with its events under the limits.
    TrendsBody(const ReadingsStore& recording, RunLimits& limits, QWidget* parent = nullptr);
    BodyKind kind() const override { return BodyKind::trends; }

    TrendsView* view() const { return view_; }
    QComboBox* fourthChartList() const { return fourthChart_; }
    QPushButton* followButton() const { return follow_; }
    QPushButton* limitsButton() const { return limitsButton_; }
    LimitEventList* eventList() const { return events_; }
    QLabel* eventsTitle() const { return eventsTitle_; }
    QWidget* statisticsPanel() const { return statisticsPanel_; }
    QLabel* statisticsLine() const { return statisticsText_; }
    const std::optional<SpanStatistics>& statistics() const { return statistics_; }

    // The cursor of the recording reviewed, as a line; a click on a chart asks for it to move.
    void showCursor(std::optional<std::int64_t> time);

    // The statistics of that span of the curves shown, in the panel under the charts.
    void markSpan(std::int64_t from, std::int64_t to);
    // The event's span, with a little on either side, in the charts.
    void showLimitEvent(std::size_t index);
    void copyStatistics();
    // Asks where, then writes the marked span's readings.
    void saveSpanReadings();
    // The dialog of limits; what it sets is kept by the window.
    void editLimits();

    bool savesImage() const override { return true; }
    void saveImage() override;
    QImage chartsImage();
    QString chartsImageName() const;

  signals:
    void cursorAsked(std::int64_t time);

  protected:
    void refresh() override;
    void emptyNoteChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TrendsBody(const RunReadings* readings, const ReadingsStore* recording, RunLimits& limits,
               QWidget* parent);
    const ReadingsStore* store() const {
        return recording_ != nullptr ? recording_ : readings_->store();
    }
    void chooseCharts();
    void showNote();
    void fillEvents();
    void showLowerPanels();
    void showFollowing();
    std::vector<std::string> captionLines() const;

    const RunReadings* readings_;     // live
    const ReadingsStore* recording_;  // in review
    RunLimits& limits_;
    FourthChart fourth_ = FourthChart::reactivePower;
    char wiring_ = 'S';
    TrendsView* view_;
    QComboBox* fourthChart_;
    QPushButton* follow_;
    QPushButton* limitsButton_;
    QPushButton* saveImageButton_;
    QWidget* lower_;
    QWidget* eventsPanel_;
    QLabel* eventsTitle_;
    LimitEventList* events_;
    LimitEvents shownEvents_;
    QWidget* statisticsPanel_;
    QLabel* statisticsText_;
    std::optional<SpanStatistics> statistics_;
    std::uint64_t framePeriodAt_ = 0;  // the store's size when the frame period was last taken
    // The release that ends a double click on the charts is no click that moves the cursor.
    bool doubleClicked_ = false;
};

}  // namespace kelvaro::ui
