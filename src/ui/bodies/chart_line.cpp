#include "bodies/chart_line.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace kelvaro::ui {

ChartLine::ChartLine(const QPen& pen, qreal dotRadius, QGraphicsItem* parent)
    : QGraphicsItem(parent), pen_(pen), dotRadius_(dotRadius) {}

void ChartLine::setPoints(QList<QPointF> points, const QRectF& plot) {
    // Half a pixel around the plot, so that a line along its edge is drawn whole, as the
    // chart's own line is.
    const QRectF clip = plot.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (clip != clip_) {
        prepareGeometryChange();
        clip_ = clip;
    }
    const QRectF was = drawnBounds();
    points_ = std::move(points);
    // Asked of the scene, not of the item: an item's own change has the scene send the window's
    // paint at once, one paint a chart, where the scene's changes wait for the window's one.
    if (scene() != nullptr) {
        scene()->update(mapRectToScene(was | drawnBounds()));
    }
}

// Where the points are drawn, with the pen or the dot around them.
QRectF ChartLine::drawnBounds() const {
    if (points_.isEmpty()) {
        return {};
    }
    const qreal reach = std::max(dotRadius_, pen_.widthF()) + 1;
    return QPolygonF(points_).boundingRect().adjusted(-reach, -reach, reach, reach) & clip_;
}

QRectF ChartLine::boundingRect() const {
    return clip_;
}

void ChartLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (points_.isEmpty()) {
        return;
    }
    painter->save();
    painter->setClipRect(clip_, Qt::IntersectClip);
    if (drawsADot()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen_.color());
        painter->drawEllipse(points_.front(), dotRadius_, dotRadius_);
    } else {
        painter->setPen(pen_);
        painter->drawPolyline(points_.constData(), static_cast<int>(points_.size()));
    }
    painter->restore();
}

}  // namespace kelvaro::ui
