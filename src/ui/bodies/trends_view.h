// The charts of the Trends screen, painted in one widget: four charts stacked over one time axis,
// each with its title, unit and legend (a click on an entry shows or hides its curve), bands of
// the readings' minimum to maximum under their mean, the limits drawn as dashed lines over a tint.
// The wheel zooms around the pointer, a drag pans, Shift+drag zooms to a span, Ctrl+drag marks a
// span for its statistics; the keyboard does the same (+, -, arrows, Home, End, S). A line and a
// box follow the pointer with the time and the values under it.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "store/readings_store.h"
#include "views/limit_events.h"
#include "views/time_ticks.h"
#include "views/trends_charts.h"
#include "views/trends_curves.h"
#include "views/trends_span.h"

namespace kelvaro::ui {

class TrendsView : public QWidget {
    Q_OBJECT
  public:
    using Span = std::pair<std::int64_t, std::int64_t>;
    struct PaintedText {
        QString text;
        QRect rect;
    };

    explicit TrendsView(QWidget* parent = nullptr);

    // The readings drawn; nothing, or a store without readings, paints the note instead.
    void setStore(const ReadingsStore* store);
    void setNote(const QString& note);
    void setCharts(const std::array<TrendsChart, trendsChartCount>& charts);
    const std::array<TrendsChart, trendsChartCount>& charts() const { return charts_; }
    void setLimits(const QuantityLimits& limits);
    // Readings further apart than three of these are a gap, never bridged.
    void setFramePeriod(std::int64_t seconds);
    // New readings were kept: the span follows them when it does, drawn at the next paint.
    void readingsChanged();

    TrendsSpan& span() { return span_; }
    const TrendsSpan& span() const { return span_; }
    // After a move, the user's or the screen's (an event chosen, Follow): drawn anew, and said.
    void spanChanged();

    bool shows(std::size_t series) const { return !hidden_.contains(series); }
    void setShown(std::size_t series, bool shown);
    // The visible curves of every chart, in the charts' order.
    std::vector<std::size_t> shownSeries() const;

    // The span whose statistics are shown, drawn over the charts.
    void setMarked(const std::optional<Span>& marked);
    // Leaves the pointer's line and box out of the pictures saved.
    void setPointerShown(bool shown);
    // The cursor of a recording reviewed, as a line at its time; nothing live.
    void setCursorTime(std::optional<std::int64_t> time);
    const std::optional<std::int64_t>& cursorTime() const { return cursorTime_; }

    // What the last paint drew: the labels of the time axis and of a chart's value axis, the
    // legend entries, the box at the pointer.
    const std::vector<PaintedText>& timeLabels() const { return timeLabels_; }
    const std::vector<PaintedText>& valueLabels(std::size_t chart) const {
        return valueLabels_[chart];
    }
    const std::vector<std::pair<std::size_t, QRect>>& legendEntries() const {
        return legendEntries_;
    }
    const std::optional<PaintedText>& pointerBox() const { return pointerBox_; }
    QRect plotRect(std::size_t chart) const;
    // The time at a point of the charts, and the point of a time.
    double timeAt(double x) const;
    double xOf(double time) const;
    // How long the last paint took, reading the store included.
    double lastPaintMs() const { return lastPaintMs_; }
    // Of which reading the store: nothing when the span and the readings were those drawn before.
    double lastReadMs() const { return lastReadMs_; }

  signals:
    // Moved by the user: the Follow button shows whether it still follows.
    void spanMoved();
    // Ctrl+drag or S: the span to give the statistics of.
    void spanMarked(std::int64_t from, std::int64_t to);
    // A click on a chart that moved nothing: the time under it.
    void clickedAt(std::int64_t time);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    enum class Drag { none, pan, zoomTo, mark };
    struct ChartPicture {
        std::vector<TrendsCurve> curves;
        double low = 0;
        double high = 1;
    };

    bool drawsReadings() const;
    void layOut();
    void recompute();
    std::optional<std::size_t> chartAt(QPoint point) const;
    double yOf(std::size_t chart, double value) const;
    void paintChart(QPainter& painter, std::size_t chart, const std::vector<TimeTick>& ticks);
    void paintHeader(QPainter& painter, std::size_t chart);
    void paintValueAxis(QPainter& painter, std::size_t chart);
    void paintLimits(QPainter& painter, std::size_t chart);
    void paintBand(QPainter& painter, std::size_t chart, const TrendsCurve& curve);
    void paintLine(QPainter& painter, std::size_t chart, const TrendsCurve& curve);
    const TrendsCurveKey& keyOf(std::size_t chart, std::size_t series) const;
    const QImage& dotOf(const QColor& colour) const;
    struct ShapedText {
        QStaticText text;
        int width = 0;
    };
    const ShapedText& shapedText(const QString& text, bool bold) const;
    int drawTextLine(QPainter& painter, const QRect& rect, Qt::Alignment align, const QString& text,
                     bool bold) const;
    void paintTimeAxis(QPainter& painter, const std::vector<TimeTick>& ticks);
    void paintSpans(QPainter& painter);
    void paintPointer(QPainter& painter);
    void paintCursor(QPainter& painter);
    QStringList pointerLines(std::size_t chart, int column) const;
    Span dragSpan() const;

    const ReadingsStore* store_ = nullptr;
    QString note_;
    std::array<TrendsChart, trendsChartCount> charts_;
    QuantityLimits limits_{};
    std::int64_t framePeriod_ = 1;
    TrendsSpan span_;
    std::set<std::size_t> hidden_;
    std::optional<Span> marked_;
    bool pointerShown_ = true;
    std::optional<std::int64_t> cursorTime_;

    // The layout, from the size and the font.
    std::array<QRect, trendsChartCount> plots_;
    std::array<QRect, trendsChartCount> headers_;
    int axisTop_ = 0;

    // What the charts draw, made again when the span, the readings or the size change.
    bool dirty_ = true;
    std::array<ChartPicture, trendsChartCount> pictures_;
    // The times of the earliest and the latest reading of each column.
    std::vector<std::optional<TimeRange>> columnTimes_;
    Span drawnSpan_{0, 0};

    std::vector<PaintedText> timeLabels_;
    std::array<std::vector<PaintedText>, trendsChartCount> valueLabels_;
    std::vector<std::pair<std::size_t, QRect>> legendEntries_;
    std::optional<PaintedText> pointerBox_;
    std::optional<QPoint> pointer_;
    Drag drag_ = Drag::none;
    QPoint dragStart_;
    std::int64_t dragStartFrom_ = 0;
    static constexpr int dotRadius = 3;
    mutable std::map<QRgb, QImage> dots_;
    mutable std::array<QHash<QString, ShapedText>, 2> shaped_;  // plain, bold
    double lastPaintMs_ = 0;
    double lastReadMs_ = 0;
};

}  // namespace kelvaro::ui
