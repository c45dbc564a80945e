// One chart of the Graphs screen: a line of one key over the chart records, in a box of 500 by
// 150 with a margin of 30, value ticks at nice numbers, the record positions below. Pressing or
// dragging selects the record nearest the pointer: a tooltip at its top right, and a dashed
// crosshair. A right click offers to save the chart as an image.
#pragma once

#include <QChartView>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "views/graph_series.h"

class QCategoryAxis;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QGraphicsRectItem;
class QLineSeries;

namespace kelvaro::ui {

class GraphWidget : public QChartView {
    Q_OBJECT
  public:
    static constexpr int boxWidth = 500;
    static constexpr int boxHeight = 150;
    static constexpr int margin = 30;

    explicit GraphWidget(QWidget* parent = nullptr);

    // New records, key and bounds, set into the same chart: nothing flickers, and a selection
    // stays on its record while that record exists.
    void plot(const std::vector<ChartRecord>& records, const std::string& yKey, std::int64_t minY,
              std::int64_t maxY);

    // What the chart shows, for tests and the command line.
    QStringList valueTickLabels() const;
    QStringList positionLabels() const;
    std::optional<std::size_t> selected() const { return selected_; }
    QString tooltipText() const;
    const QGraphicsLineItem* verticalCrosshair() const { return vertical_; }
    const QGraphicsLineItem* horizontalCrosshair() const { return horizontal_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

  private:
    void drawGridBehindTheChart();
    void selectNear(QPointF position);
    void placeSelection(std::optional<qreal> pointerX);

    QLineSeries* line_;
    QCategoryAxis* positions_;
    QCategoryAxis* values_;
    QGraphicsLineItem* vertical_;
    QGraphicsLineItem* horizontal_;
    QGraphicsRectItem* tooltipBox_;
    QGraphicsSimpleTextItem* tooltip_;
    std::vector<ChartRecord> records_;
    std::string yKey_;
    std::optional<std::size_t> selected_;
    std::size_t positionCount_ = SIZE_MAX;                // the labels depend on the count alone
    std::pair<std::int64_t, std::int64_t> bounds_{1, 0};  // none yet
    QPen gridPen_;
    std::vector<qreal> gridValues_;  // where the value grid lines are, as values
};

}  // namespace kelvaro::ui
