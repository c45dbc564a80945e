// One chart of the Graphs screen: a line of one key over the chart records, in a box with a
// margin of 30 (500 by 150 at the window's default size, growing and shrinking with it), value
// ticks at nice numbers, the record positions below. Pressing or dragging selects the record
// nearest the pointer: a tooltip at its top right, and a dashed crosshair. A right click asks
// the screen for its image menu.
#pragma once

#include <QChartView>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bodies/chart_labels.h"
#include "views/graph_series.h"

class QCategoryAxis;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QGraphicsRectItem;
class QLineSeries;

namespace kelvaro::ui {

class ChartLine;

class GraphWidget : public QChartView {
    Q_OBJECT
  public:
    static constexpr int boxWidth = 500;
    static constexpr int boxHeight = 150;
    static constexpr int margin = 30;
    // The smallest box that still reads: five value labels apart and room for the positions.
    static constexpr int smallestBoxWidth = 340;
    static constexpr int smallestBoxHeight = 85;

    explicit GraphWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // New records, key and bounds, set into the same chart: nothing flickers, and a selection
    // stays on its record while that record exists.
    void plot(const std::vector<ChartRecord>& records, const std::string& yKey, std::int64_t minY,
              std::int64_t maxY);

    // What the chart shows: the painted value labels, lowest first, and the position labels.
    QStringList valueTickLabels() const;
    QStringList positionLabels() const;
    std::optional<std::size_t> selected() const { return selected_; }
    QString tooltipText() const;
    // The crosshair and the tooltip of the selection are the pointer's, not the chart's: a
    // picture leaves them out; the selection stays and shows again when drawn.
    void setSelectionDrawn(bool drawn);
    // The line as drawn, in the chart's coordinates.
    const ChartLine& line() const { return *drawn_; }
    // Where a value at a record's position is drawn, in the chart's coordinates, and back.
    QPointF positionOf(QPointF value) const;
    QPointF valueAtPosition(QPointF position) const;

  signals:
    void imageMenuAsked(QPoint globalPosition);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    using Bounds = std::pair<std::int64_t, std::int64_t>;

    void drawGridBehindTheChart();
    void setPoints();
    void layOutPositions();
    void layOutValues(Bounds bounds);
    void placeLabels();
    void selectNear(QPointF position);
    void placeSelection(std::optional<qreal> pointerX);
    qreal yOf(qreal value) const;
    QSizeF pixelsPerUnit(const QRectF& plot) const;

    QLineSeries* line_;
    ChartLine* drawn_;
    QCategoryAxis* values_;
    QGraphicsLineItem* vertical_;
    QGraphicsLineItem* horizontal_;
    QGraphicsRectItem* tooltipBox_;
    QGraphicsSimpleTextItem* tooltip_;
    ChartLabels valueLabels_;
    ChartLabels positionLabels_;
    std::vector<std::size_t> labelledPositions_;
    std::vector<ChartRecord> records_;
    std::string yKey_;
    std::optional<std::size_t> selected_;
    std::optional<std::size_t> positionCount_;  // the position labels depend on the count alone
    std::optional<Bounds> bounds_;
    std::pair<qreal, qreal> positionSpan_{-0.5, 0.5};  // the positions across the plot
    std::pair<qreal, qreal> valueSpan_{0, 1};          // the values up the plot
    std::vector<qreal> tickValues_;                    // where the value grid lines and labels are
    QPen gridPen_;
    QPen axisPen_;
};

}  // namespace kelvaro::ui
