#include "bodies/graph_widget.h"

#include <QCategoryAxis>
#include <QChart>
#include <QContextMenuEvent>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "image_save.h"
#include "views/value_ticks.h"

namespace kelvaro::ui {

namespace {

const QColor crosshairColor = QColor::fromRgba(0xFFBFBFBF);

QPen crosshairPen() {
    QPen pen(crosshairColor, 1);
    pen.setDashPattern({4, 2});
    return pen;
}

// The plot inside the box, with room for the axis labels: 40 left, 5 top, 10 right, 0 below.
QRectF plotArea() {
    constexpr int left = 40;
    constexpr int top = 5;
    constexpr int right = 10;
    return QRectF(GraphWidget::margin + left, GraphWidget::margin + top,
                  GraphWidget::boxWidth - left - right, GraphWidget::boxHeight - top);
}

void clearCategories(QCategoryAxis& axis) {
    for (const QString& label : axis.categoriesLabels()) {
        axis.remove(label);
    }
}

}  // namespace

GraphWidget::GraphWidget(QWidget* parent)
    : QChartView(new QChart, parent),
      line_(new QLineSeries),
      positions_(new QCategoryAxis),
      values_(new QCategoryAxis),
      vertical_(new QGraphicsLineItem),
      horizontal_(new QGraphicsLineItem),
      tooltipBox_(new QGraphicsRectItem),
      tooltip_(new QGraphicsSimpleTextItem) {
    setFixedSize(boxWidth + 2 * margin, boxHeight + 2 * margin);
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->legend()->hide();
    c->setBackgroundRoundness(0);
    c->addSeries(line_);
    QPen linePen = line_->pen();
    linePen.setWidth(1);
    line_->setPen(linePen);
    line_->setMarkerSize(6);
    for (QCategoryAxis* axis : {positions_, values_}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    }
    positions_->setLineVisible(false);
    positions_->setGridLineVisible(false);
    c->addAxis(positions_, Qt::AlignBottom);
    c->addAxis(values_, Qt::AlignLeft);
    line_->attachAxis(positions_);
    line_->attachAxis(values_);
    c->setPlotArea(plotArea());
    drawGridBehindTheChart();

    for (QGraphicsLineItem* crosshair : {vertical_, horizontal_}) {
        crosshair->setPen(crosshairPen());
        crosshair->setZValue(10);
        crosshair->hide();
        scene()->addItem(crosshair);
    }
    tooltipBox_->setBrush(QColor(0x42, 0x42, 0x42, 0xE0));
    tooltipBox_->setPen(Qt::NoPen);
    tooltipBox_->setZValue(11);
    tooltipBox_->hide();
    tooltip_->setBrush(Qt::white);
    tooltip_->setZValue(12);
    tooltip_->hide();
    scene()->addItem(tooltipBox_);
    scene()->addItem(tooltip_);
}

void GraphWidget::plot(const std::vector<ChartRecord>& records, const std::string& yKey,
                       std::int64_t minY, std::int64_t maxY) {
    records_ = records;
    yKey_ = yKey;
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        points.append(QPointF(static_cast<qreal>(i), valueAt(records[i], yKey).number));
    }
    line_->replace(points);
    // A line needs two points: a single record is drawn as a point.
    if (line_->pointsVisible() != (records.size() == 1)) {
        line_->setPointsVisible(records.size() == 1);
    }

    // The axes are laid out again only when they change: once the history is full and the
    // values steady, a second brings new points and nothing else.
    bool axesChanged = false;
    if (records.size() != positionCount_) {
        axesChanged = true;
        positionCount_ = records.size();
        // A single record stands in the middle, as one category of its own.
        const qreal last = records.size() > 1 ? static_cast<qreal>(records.size() - 1) : 0.5;
        positions_->setRange(records.size() > 1 ? 0.0 : -0.5, last);
        clearCategories(*positions_);
        for (std::size_t i : labelledPositions(records.size())) {
            positions_->append(QString::fromStdString(records[i].cpt), static_cast<qreal>(i));
        }
    }
    if (std::pair(minY, maxY) != bounds_) {
        axesChanged = true;
        bounds_ = {minY, maxY};
        // Values outside the bounds cannot arise from them, but would be drawn clipped.
        values_->setRange(static_cast<qreal>(minY), static_cast<qreal>(maxY));
        clearCategories(*values_);
        const ValueTicks ticks = valueTicks(static_cast<double>(minY), static_cast<double>(maxY));
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            values_->append(QString::fromStdString(ticks.labels[i]), ticks.values[i]);
        }
        values_->setStartValue(static_cast<qreal>(minY));
        gridValues_.assign({static_cast<qreal>(minY)});
        gridValues_.insert(gridValues_.end(), ticks.values.begin(), ticks.values.end());
        resetCachedContent();
    }

    // New categories ask the chart for a layout, which would come after the repaint of the new
    // points and repaint the chart a second time: lay it out now, for one repaint.
    if (axesChanged) {
        chart()->layout()->activate();
    }

    if (selected_ && *selected_ >= records_.size()) {
        selected_.reset();
    }
    placeSelection(std::nullopt);
}

// The value grid is drawn once into the view's cached background, without antialiasing:
// antialiased, its lines cost most of a repaint, and they only change with the bounds. The
// chart's own background would cover it: the view paints the window's colour instead.
void GraphWidget::drawGridBehindTheChart() {
    QChart* c = chart();
    gridPen_ = values_->gridLinePen();
    values_->setGridLineVisible(false);
    setBackgroundBrush(palette().window());
    c->setBackgroundVisible(false);
    setCacheMode(QGraphicsView::CacheBackground);
    // The grid fades with the chart when the values are stale.
    connect(c, &QGraphicsObject::opacityChanged, this, [this] { resetCachedContent(); });
}

void GraphWidget::drawBackground(QPainter* painter, const QRectF& rect) {
    QChartView::drawBackground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setOpacity(chart()->opacity());
    painter->setPen(gridPen_);
    const QRectF plot = chart()->plotArea();
    for (qreal value : gridValues_) {
        const qreal y = chart()->mapToPosition(QPointF(0, value), line_).y();
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter->restore();
}

QStringList GraphWidget::valueTickLabels() const {
    return values_->categoriesLabels();
}

QStringList GraphWidget::positionLabels() const {
    return positions_->categoriesLabels();
}

QString GraphWidget::tooltipText() const {
    return tooltip_->isVisible() ? tooltip_->text() : QString();
}

void GraphWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selectNear(event->position());
    }
    QChartView::mousePressEvent(event);
}

void GraphWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        selectNear(event->position());
    }
    QChartView::mouseMoveEvent(event);
}

// The record nearest the pointer horizontally.
void GraphWidget::selectNear(QPointF position) {
    if (records_.empty()) {
        return;
    }
    const QPointF value = chart()->mapToValue(mapToScene(position.toPoint()), line_);
    const auto last = static_cast<double>(records_.size() - 1);
    selected_ = static_cast<std::size_t>(std::clamp(std::round(value.x()), 0.0, last));
    placeSelection(mapToScene(position.toPoint()).x());
}

void GraphWidget::placeSelection(std::optional<qreal> pointerX) {
    if (!selected_) {
        for (QGraphicsItem* item :
             std::initializer_list<QGraphicsItem*>{vertical_, horizontal_, tooltipBox_, tooltip_}) {
            item->hide();
        }
        return;
    }
    const ChartRecord& record = records_[*selected_];
    const ChartValue value = valueAt(record, yKey_);
    const QPointF point =
        chart()->mapToPosition(QPointF(static_cast<qreal>(*selected_), value.number), line_);
    const QRectF plot = chart()->plotArea();
    const qreal x = std::clamp(pointerX.value_or(point.x()), plot.left(), plot.right());
    const qreal y = std::clamp(point.y(), plot.top(), plot.bottom());
    vertical_->setLine(x, plot.top(), x, plot.bottom());
    horizontal_->setLine(plot.left(), y, plot.right(), y);

    tooltip_->setText(QString("cpt: %1\n%2: %3")
                          .arg(QString::fromStdString(record.cpt), QString::fromStdString(yKey_),
                               QString::fromStdString(chartValueText(value))));
    const QRectF text = tooltip_->boundingRect();
    constexpr qreal padding = 4;
    // The top right of the selected point, kept within the view.
    const qreal left = std::min(point.x() + padding, width() - text.width() - 2 * padding);
    const qreal top = std::max(y - text.height() - 3 * padding, 0.0);
    tooltipBox_->setRect(left, top, text.width() + 2 * padding, text.height() + 2 * padding);
    tooltip_->setPos(left + padding, top + padding);
    for (QGraphicsItem* item :
         std::initializer_list<QGraphicsItem*>{vertical_, horizontal_, tooltipBox_, tooltip_}) {
        item->show();
    }
}

void GraphWidget::contextMenuEvent(QContextMenuEvent* event) {
    offerImageSave(*this, *event, "chart.png");
}

}  // namespace kelvaro::ui
