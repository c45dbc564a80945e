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
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "bodies/chart_line.h"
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
QRectF plotAreaIn(QSize view) {
    constexpr int left = 40;
    constexpr int top = 5;
    constexpr int right = 10;
    const int m = GraphWidget::margin;
    return QRectF(m + left, m + top, view.width() - 2 * m - left - right,
                  view.height() - 2 * m - top);
}

// The middle of the pixel a coordinate falls in: a 1 px line there is drawn crisp, not spread
// over two pixels by the antialiasing.
qreal pixelCentre(qreal coordinate) {
    return std::floor(coordinate) + 0.5;
}

// A level or upright line of a plain pen one pixel wide, as the painter draws it without
// antialiasing: the pixels from each end's, filled. Stroked, a line was drawn a pixel at a time,
// and the grid cost most of a chart's repaint.
void drawHairline(QPainter& painter, const QPen& pen, QPointF from, QPointF to) {
    if (pen.style() != Qt::SolidLine || pen.widthF() > 1 ||
        (from.x() != to.x() && from.y() != to.y())) {
        painter.setPen(pen);
        painter.drawLine(from, to);
        return;
    }
    const QPoint first(static_cast<int>(std::floor(std::min(from.x(), to.x()))),
                       static_cast<int>(std::floor(std::min(from.y(), to.y()))));
    const QPoint last(static_cast<int>(std::floor(std::max(from.x(), to.x()))),
                      static_cast<int>(std::floor(std::max(from.y(), to.y()))));
    painter.fillRect(QRect(first, last), pen.color());
}

void setShown(std::initializer_list<QGraphicsItem*> items, bool shown) {
    for (QGraphicsItem* item : items) {
        item->setVisible(shown);
    }
}

}  // namespace

GraphWidget::GraphWidget(QWidget* parent)
    : QChartView(new QChart, parent),
      line_(new QLineSeries),
      values_(new QCategoryAxis),
      vertical_(new QGraphicsLineItem),
      horizontal_(new QGraphicsLineItem),
      tooltipBox_(new QGraphicsRectItem),
      tooltip_(new QGraphicsSimpleTextItem),
      valueLabels_(chart()),
      positionLabels_(chart()) {
    setMinimumSize(smallestBoxWidth + 2 * margin, smallestBoxHeight + 2 * margin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing);
    // One rectangle a repaint: over the pieces of each moved item, the painter drew the cached
    // background piecewise through other threads and waited for them, every second.
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // A scene whose change signal nobody hears paints the whole window at once on each change:
    // the four charts were four paints a second. Heard, its changes wait for the window's one.
    connect(scene(), &QGraphicsScene::changed, this, [] {});
    // Its items move with each new record and bound: an index of where they stand would be
    // rebuilt more often than searched.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    QChart* c = chart();
    c->legend()->hide();
    c->setBackgroundRoundness(0);
    c->addSeries(line_);
    // The series and its axes lend the chart its look (the line's colour, the grid's pens, the
    // labels' font); the records are placed by positionOf and drawn by an item of their own.
    QPen linePen = line_->pen();
    linePen.setWidth(1);
    drawn_ = new ChartLine(linePen, 3, c);
    // The chart paints its own labels and value grid (ChartLabels says why), in the looks the
    // chart gives its value axis.
    values_->setLabelsVisible(false);
    values_->setTitleVisible(false);  // it has none, but its empty text was painted each second
    c->addAxis(values_, Qt::AlignLeft);
    for (ChartLabels* labels : {&valueLabels_, &positionLabels_}) {
        labels->setLook(values_->labelsFont(), values_->labelsBrush());
    }
    c->setPlotArea(plotAreaIn(sizeHint()));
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

QSize GraphWidget::sizeHint() const {
    return {boxWidth + 2 * margin, boxHeight + 2 * margin};
}

void GraphWidget::plot(const std::vector<ChartRecord>& records, const std::string& yKey,
                       std::int64_t minY, std::int64_t maxY) {
    records_ = records;
    yKey_ = yKey;
    // The labels are set again only when they change: once the history is full and the values
    // steady, a second brings new points and nothing else.
    bool labelsMoved = false;
    if (records_.size() != positionCount_) {
        layOutPositions();
        labelsMoved = true;
    }
    if (Bounds(minY, maxY) != bounds_) {
        layOutValues({minY, maxY});
        labelsMoved = true;
    }
    if (labelsMoved) {
        placeLabels();
    }
    setPoints();
    if (selected_ && *selected_ >= records_.size()) {
        selected_.reset();
    }
    placeSelection(std::nullopt);
}

// Where the records are drawn, once the spans of positions and values are set.
void GraphWidget::setPoints() {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(records_.size()));
    for (std::size_t i = 0; i < records_.size(); ++i) {
        points.append(
            positionOf(QPointF(static_cast<qreal>(i), valueAt(records_[i], yKey_).number)));
    }
    drawn_->setPoints(std::move(points), chart()->plotArea());
}

void GraphWidget::layOutPositions() {
    const std::size_t count = records_.size();
    positionCount_ = count;
    // A single record stands in the middle.
    positionSpan_ = {count > 1 ? 0.0 : -0.5, count > 1 ? static_cast<qreal>(count - 1) : 0.5};
    labelledPositions_ = labelledPositions(count);
    std::vector<std::string> texts;
    for (std::size_t i : labelledPositions_) {
        texts.push_back(records_[i].cpt);
    }
    positionLabels_.setTexts(texts);
}

void GraphWidget::layOutValues(Bounds bounds) {
    bounds_ = bounds;
    const auto [low, high] = bounds;
    // Values outside the bounds cannot arise from them, but would be drawn clipped.
    valueSpan_ = {static_cast<qreal>(low), static_cast<qreal>(high)};
    const ValueTicks ticks = valueTicks(static_cast<double>(low), static_cast<double>(high));
    tickValues_.assign(ticks.values.begin(), ticks.values.end());

    valueLabels_.setTexts(ticks.labels);
    viewport()->update();  // the grid moved
}

// The value labels right-aligned a little left of the plot, each centred on its tick; the
// position labels a little below it, each centred under its record.
void GraphWidget::placeLabels() {
    constexpr qreal gap = 6;
    const QRectF plot = chart()->plotArea();
    for (std::size_t i = 0; i < valueLabels_.size(); ++i) {
        QGraphicsSimpleTextItem* label = valueLabels_.at(i);
        const QRectF box = label->boundingRect();
        label->setPos(plot.left() - gap - box.width(), yOf(tickValues_[i]) - box.height() / 2);
    }
    for (std::size_t i = 0; i < positionLabels_.size(); ++i) {
        QGraphicsSimpleTextItem* label = positionLabels_.at(i);
        const qreal x = positionOf(QPointF(static_cast<qreal>(labelledPositions_[i]), 0)).x();
        label->setPos(x - label->boundingRect().width() / 2, plot.bottom() + gap);
    }
}

qreal GraphWidget::yOf(qreal value) const {
    return positionOf(QPointF(0, value)).y();
}

// Where a record's value is drawn in the chart, as the chart's own axes would place it: setting
// their ranges had the chart work out its axes anew whenever the bounds moved.
QPointF GraphWidget::positionOf(QPointF value) const {
    const QRectF plot = chart()->plotArea();
    const QSizeF perUnit = pixelsPerUnit(plot);
    return QPointF((value.x() - positionSpan_.first) * perUnit.width(),
                   (value.y() - valueSpan_.first) * -perUnit.height() + plot.height()) +
           plot.topLeft();
}

QPointF GraphWidget::valueAtPosition(QPointF position) const {
    const QRectF plot = chart()->plotArea();
    const QSizeF perUnit = pixelsPerUnit(plot);
    const QPointF at = position - plot.topLeft();
    return QPointF(at.x() / perUnit.width() + positionSpan_.first,
                   (plot.height() - at.y()) / perUnit.height() + valueSpan_.first);
}

// The pixels of the plot for one position across and for one unit of value up.
QSizeF GraphWidget::pixelsPerUnit(const QRectF& plot) const {
    return {plot.width() / (positionSpan_.second - positionSpan_.first),
            plot.height() / (valueSpan_.second - valueSpan_.first)};
}

void GraphWidget::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    chart()->setPlotArea(plotAreaIn(size()));
    chart()->layout()->invalidate();
    chart()->layout()->activate();
    placeLabels();
    setPoints();
    placeSelection(std::nullopt);
}

// The value grid and the value axis's line are drawn behind the chart without antialiasing:
// antialiased, its lines cost most of a repaint. The chart's own background would cover them:
// the view paints the window's colour instead. A cached background cost more to copy for each
// new line than this costs to draw.
void GraphWidget::drawGridBehindTheChart() {
    QChart* c = chart();
    gridPen_ = values_->gridLinePen();
    axisPen_ = values_->linePen();
    values_->setGridLineVisible(false);
    values_->setLineVisible(false);
    setBackgroundBrush(palette().window());
    // That brush covers every pixel a repaint exposes: the viewport filling its own ground under
    // it first would fill each chart twice a second.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    c->setBackgroundVisible(false);
    // The grid fades with the chart when the values are stale.
    connect(c, &QGraphicsObject::opacityChanged, this, [this] { viewport()->update(); });
}

void GraphWidget::drawBackground(QPainter* painter, const QRectF& rect) {
    QChartView::drawBackground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setOpacity(chart()->opacity());
    const QRectF plot = chart()->plotArea();
    for (qreal value : tickValues_) {
        const qreal y = yOf(value);
        drawHairline(*painter, gridPen_, QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    drawHairline(*painter, axisPen_, plot.topLeft(), plot.bottomLeft());
    painter->restore();
}

QStringList GraphWidget::valueTickLabels() const {
    return valueLabels_.texts();
}

QStringList GraphWidget::positionLabels() const {
    return positionLabels_.texts();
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
    const QPointF value = valueAtPosition(mapToScene(position.toPoint()));
    const auto last = static_cast<double>(records_.size() - 1);
    selected_ = static_cast<std::size_t>(std::clamp(std::round(value.x()), 0.0, last));
    placeSelection(mapToScene(position.toPoint()).x());
}

void GraphWidget::setSelectionDrawn(bool drawn) {
    setShown({vertical_, horizontal_, tooltipBox_, tooltip_}, drawn && selected_.has_value());
}

void GraphWidget::placeSelection(std::optional<qreal> pointerX) {
    const bool shown = selected_.has_value();
    setShown({vertical_, horizontal_, tooltipBox_, tooltip_}, shown);
    if (!shown) {
        return;
    }
    const ChartRecord& record = records_[*selected_];
    const QPointF point =
        positionOf(QPointF(static_cast<qreal>(*selected_), valueAt(record, yKey_).number));
    const QRectF plot = chart()->plotArea();
    const qreal x =
        pixelCentre(std::clamp(pointerX.value_or(point.x()), plot.left(), plot.right()));
    const qreal y = pixelCentre(std::clamp(point.y(), plot.top(), plot.bottom()));
    vertical_->setLine(x, plot.top(), x, plot.bottom());
    horizontal_->setLine(plot.left(), y, plot.right(), y);

    tooltip_->setText(QString::fromStdString(chartTooltipText(record, yKey_)));
    const QRectF text = tooltip_->boundingRect();
    constexpr qreal padding = 4;
    // The top right of the selected point, kept within the view.
    const qreal left = std::min(point.x() + padding, width() - text.width() - 2 * padding);
    const qreal top = std::max(y - text.height() - 3 * padding, 0.0);
    tooltipBox_->setRect(left, top, text.width() + 2 * padding, text.height() + 2 * padding);
    tooltip_->setPos(left + padding, top + padding);
}

void GraphWidget::contextMenuEvent(QContextMenuEvent* event) {
    emit imageMenuAsked(event->globalPos());
}

}  // namespace kelvaro::ui
