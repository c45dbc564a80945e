// The line of a chart, drawn from its points as the chart places them. A chart series works out
// an outline of its whole line for the pointer at every new point, a path stroked anew four
// times a second on the Graphs screen; the charts select by the pointer's position along the
// line alone and need none. A single point is drawn as a dot: a line needs two.
#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>

namespace kelvaro::ui {

class ChartLine : public QGraphicsItem {
  public:
    ChartLine(const QPen& pen, qreal dotRadius, QGraphicsItem* parent = nullptr);

    // The points in the parent's coordinates, drawn within the plot.
    void setPoints(QList<QPointF> points, const QRectF& plot);
    const QList<QPointF>& points() const { return points_; }
    bool drawsADot() const { return points_.size() == 1; }
    const QPen& pen() const { return pen_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QRectF drawnBounds() const;

    QPen pen_;
    qreal dotRadius_;
    QList<QPointF> points_;
    QRectF clip_;
};

}  // namespace kelvaro::ui
