#include "bodies/trends_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStaticText>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "qt_text.h"
#include "text/iso_time.h"
#include "ui_style.h"
#include "views/span_statistics.h"
#include "views/time_ticks.h"
#include "views/two_way_times.h"
#include "views/value_ticks.h"

namespace kelvaro::ui {

namespace {

constexpr int rightMargin = 14;

// A pixel's line round the inside of rect, as four fills: a rectangle stroked with a pen costs
// many times more.
void frame(QPainter& painter, const QRect& rect, const QColor& colour) {
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}
constexpr int chartGap = 6;
constexpr int swatchSide = 10;
const QColor gridColour(0xE0, 0xE0, 0xE0);
const QColor limitColour(0xD3, 0x2F, 0x2F);
const QColor selectionColour(0x21, 0x96, 0xF3, 40);
const QColor markedColour(0xFF, 0x88, 0x01, 45);

// fromRgba keeps the alpha byte of the key's colour, which the QColor constructor taking a QRgb
// would ignore. A key with a zero alpha would therefore draw an invisible curve.
QColor colourOf(const TrendsCurveKey& key) {
    return QColor::fromRgba(key.colour);
}

// A chart's value range: its curves' readings, with a little room above and below.
std::pair<double, double> rangeOf(const std::vector<TrendsCurve>& curves) {
    // Starting from the infinities lets the first point replace both ends. If no curve has a
    // point, low stays infinite and the range falls back to 0 to 1.
    double low = INFINITY;
    double high = -INFINITY;
    for (const TrendsCurve& curve : curves) {
        for (const CurvePoint& point : curve.points) {
            low = std::min(low, point.min);
            high = std::max(high, point.max);
        }
    }
    if (!std::isfinite(low)) {
        return {0, 1};
    }
    // The room is 6 % of the spread on each side: 220 to 240 becomes 218.8 to 241.2. A flat curve
    // has no spread, so it gets 1 % of its value but at least 0.5: 230 gives 227.7 to 232.3, and 0
    // gives -0.5 to 0.5. Without this, yOf would divide by zero.
    const double room = high > low ? (high - low) * 0.06 : std::max(std::abs(high) * 0.01, 0.5);
    return {low - room, high + room};
}

// As many decimals as the ticks need to be told apart and exact: 230, 229.5, 7.5, 4.95.
int decimalsOf(const ValueTicks& ticks) {
    // The count only grows from tick to tick, so the most demanding value decides for the whole
    // axis. For 4.95 the scaled values are 4.95, 49.5 and 495, which stops at 2. Six is the
    // ceiling for values that never come out whole.
    int decimals = 0;
    for (const double value : ticks.values) {
        while (decimals < 6) {
            const double scaled = value * std::pow(10.0, decimals);
            // The tolerance grows with the scaled value, because multiplying by a power of ten
            // leaves a rounding error in proportion to it. An exact comparison would add needless
            // decimals.
            if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::abs(scaled))) {
                break;
            }
            ++decimals;
        }
    }
    return decimals;
}

}  // namespace

TrendsView::TrendsView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the line and box at
    // the pointer would not follow it.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // widget itself, whatever it draws next.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(400, 300);
}

// The store is held by plain pointer and not deleted here: it must stay alive until another one,
// or null, is set.
void TrendsView::setStore(const ReadingsStore* store) {
    store_ = store;
    readingsChanged();
}

void TrendsView::setNote(const QString& note) {
    if (note != note_) {
        note_ = note;
        update();
    }
}

void TrendsView::setCharts(const std::array<TrendsChart, trendsChartCount>& charts) {
    charts_ = charts;
    // The cached curves and ranges belong to the old charts. They must be rebuilt before painting,
    // since keyOf looks up each cached curve among the new keys.
    dirty_ = true;
    update();
}

void TrendsView::setLimits(const QuantityLimits& limits) {
    // Limits take no part in the value range or the curves, so a repaint is enough and the store
    // need not be read again.
    limits_ = limits;
    update();
}

void TrendsView::setFramePeriod(std::int64_t seconds) {
    if (seconds != framePeriod_) {
        framePeriod_ = seconds;
        // The period sets the gap length passed to the store read, so where the curves break can
        // change with it.
        dirty_ = true;
        update();
    }
}

bool TrendsView::drawsReadings() const {
    return store_ != nullptr && !store_->empty();
}

void TrendsView::readingsChanged() {
    if (drawsReadings()) {
        // The end of the run is exclusive: one second past the last reading, so that this reading
        // falls inside the span. With an empty store the span is left as it was.
        span_.runIs(store_->firstTime(), store_->lastTime() + 1);
    }
    dirty_ = true;
    update();
}

void TrendsView::spanChanged() {
    dirty_ = true;
    update();
    emit spanMoved();
}

// Hidden curves are remembered by series number, so the choice outlives a call to setCharts. The
// curves are read again because the value range is taken from the visible ones alone: hiding a
// curve can rescale its chart.
void TrendsView::setShown(std::size_t series, bool shown) {
    if (shown) {
        hidden_.erase(series);
    } else {
        hidden_.insert(series);
    }
    dirty_ = true;
    update();
}

// The order matters as much as the content: recompute hands the curves out to the charts by
// walking the same two loops with the same test.
std::vector<std::size_t> TrendsView::shownSeries() const {
    std::vector<std::size_t> series;
    for (const TrendsChart& chart : charts_) {
        for (const TrendsCurveKey& key : chart.curves) {
            if (shows(key.series)) {
                series.push_back(key.series);
            }
        }
    }
    return series;
}

void TrendsView::setMarked(const std::optional<Span>& marked) {
    marked_ = marked;
    update();
}

void TrendsView::setPointerShown(bool shown) {
    pointerShown_ = shown;
    update();
}

QRect TrendsView::plotRect(std::size_t chart) const {
    return plots_[chart];
}

// The value labels on the left, the title and legend over each chart, two lines of time labels
// under the last; the charts share the height left.
void TrendsView::layOut() {
    // Every size comes from the font's height. With a height of 16, four charts in a widget 600
    // high have headers of 22 and an axis of 40, which leaves 600 - 40 - 88 - 18 - 4 = 450, or 112
    // pixels a plot.
    const QFontMetrics metrics = fontMetrics();
    // The label column is as wide as a fixed sample text, not as the labels in use, so the plots
    // keep their left edge when the value ranges change.
    const int left = metrics.horizontalAdvance("-00000.0") + 12;
    const int header = metrics.height() + 6;
    const int axis = 2 * metrics.height() + 8;
    const int charts = static_cast<int>(trendsChartCount);
    const int plotHeight =
        std::max(20, (height() - axis - charts * header - (charts - 1) * chartGap - 4) / charts);
    int y = 2;
    for (std::size_t chart = 0; chart < trendsChartCount; ++chart) {
        headers_[chart] = QRect(left, y, width() - left - rightMargin, header);
        y += header;
        plots_[chart] = QRect(left, y, width() - left - rightMargin, plotHeight);
        y += plotHeight + chartGap;
    }
    axisTop_ = plots_.back().bottom() + 1;
    // The curves hold one column a pixel, so another plot width needs another read.
    dirty_ = true;
}

void TrendsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

// Takes a widget coordinate, not one relative to the plot. The first plot stands for all, since
// layOut gives them the same left edge and width. With a span from 1000 to 4600 and a plot 900
// wide starting at 60, x = 510 gives 1000 + 450 * 3600 / 900 = 2800.
double TrendsView::timeAt(double x) const {
    const QRect& plot = plots_.front();
    return static_cast<double>(span_.from()) +
           (x - plot.left()) * static_cast<double>(span_.length()) / std::max(1, plot.width());
}

double TrendsView::xOf(double time) const {
    const QRect& plot = plots_.front();
    return plot.left() + (time - static_cast<double>(span_.from())) * plot.width() /
                             static_cast<double>(span_.length());
}

// The low end of the range lands on the plot's bottom row and the high end on its top row, hence
// height - 1. Values outside the range give points outside the plot, so callers clip or clamp. It
// needs high above low, which rangeOf provides.
double TrendsView::yOf(std::size_t chart, double value) const {
    const QRect& plot = plots_[chart];
    const ChartPicture& picture = pictures_[chart];
    return plot.bottom() -
           (value - picture.low) * (plot.height() - 1) / (picture.high - picture.low);
}

// One read of the store for every curve shown, one column a pixel.
void TrendsView::recompute() {
    dirty_ = false;
    drawnSpan_ = {span_.from(), span_.to()};
    const auto width = static_cast<std::size_t>(std::max(1, plots_.front().width()));
    const std::vector<std::size_t> series = shownSeries();
    std::vector<TrendsCurve> curves;
    if (!series.empty()) {
        curves = trendsCurves(*store_, series, span_.from(), span_.to(), width, 3 * framePeriod_,
                              &columnTimes_);
    } else {
        columnTimes_.clear();
    }
    // In the charts' order, as shownSeries lists them.
    auto next = curves.begin();
    for (std::size_t chart = 0; chart < trendsChartCount; ++chart) {
        ChartPicture& picture = pictures_[chart];
        picture.curves.clear();
        for (const TrendsCurveKey& key : charts_[chart].curves) {
            if (shows(key.series)) {
                picture.curves.push_back(std::move(*next++));
            }
        }
        std::tie(picture.low, picture.high) = rangeOf(picture.curves);
    }
}

void TrendsView::paintEvent(QPaintEvent*) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(this);
    // The charts paint their own ground: filling under them too was a tenth of a redraw.
    QRegion ground(rect());
    if (drawsReadings()) {
        for (const QRect& plot : plots_) {
            ground -= plot;
        }
    }
    for (const QRect& part : ground) {
        painter.fillRect(part, palette().window());
    }
    timeLabels_.clear();
    legendEntries_.clear();
    pointerBox_.reset();
    for (auto& labels : valueLabels_) {
        labels.clear();
    }
    if (!drawsReadings()) {
        QFont large = font();
        large.setPixelSize(20);
        painter.setFont(large);
        painter.setPen(QColor(0x75, 0x75, 0x75));
        painter.drawText(rect().adjusted(40, 0, -40, 0), Qt::AlignCenter | Qt::TextWordWrap, note_);
        return;
    }
    lastReadMs_ = 0;
    if (dirty_ || drawnSpan_ != Span{span_.from(), span_.to()}) {
        try {
            recompute();
            lastReadMs_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        } catch (const std::exception& e) {
            // A damaged store: nothing drawn from it, and the reason in its place.
            painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(e.what()));
            return;
        }
    }
    const auto ticks = timeTicks(span_.from(), span_.to(),
                                 static_cast<std::size_t>(std::max(0, plots_.back().width())));
    for (std::size_t chart = 0; chart < trendsChartCount; ++chart) {
        paintChart(painter, chart, ticks);
    }
    paintTimeAxis(painter, ticks);
    paintSpans(painter);
    paintCursor(painter);
    paintPointer(painter);
    lastPaintMs_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void TrendsView::paintChart(QPainter& painter, std::size_t chart,
                            const std::vector<TimeTick>& ticks) {
    const QRect& plot = plots_[chart];
    painter.fillRect(plot, Qt::white);
    for (const TimeTick& tick : ticks) {
        const int x = static_cast<int>(std::lround(xOf(static_cast<double>(tick.time))));
        painter.fillRect(QRect(x, plot.top() + 1, 1, plot.height() - 2), gridColour);
    }
    paintValueAxis(painter, chart);
    paintLimits(painter, chart);
    painter.setClipRect(plot);
    for (const TrendsCurve& curve : pictures_[chart].curves) {
        paintBand(painter, chart, curve);
    }
    for (const TrendsCurve& curve : pictures_[chart].curves) {
        paintLine(painter, chart, curve);
    }
    painter.setClipping(false);
    frame(painter, plot, QColor(0xBD, 0xBD, 0xBD));
    paintHeader(painter, chart);
}

// "Voltage (V)" in bold, then an entry a curve: its colour (hollow when hidden) and its name.
void TrendsView::paintHeader(QPainter& painter, std::size_t chart) {
    const QRect& header = headers_[chart];
    painter.setPen(palette().windowText().color());
    const QString title = qtext(titleWithUnit(charts_[chart]));
    int x = header.left() + drawTextLine(painter, header, Qt::AlignLeft, title, true) + 18;
    for (const TrendsCurveKey& key : charts_[chart].curves) {
        const QString name = qtext(key.name);
        const QRect entry(x, header.top(), swatchSide + 4 + shapedText(name, false).width,
                          header.height());
        const QRect swatch(x, header.center().y() - swatchSide / 2, swatchSide, swatchSide);
        const bool shown = shows(key.series);
        if (shown) {
            painter.fillRect(swatch, colourOf(key));
        } else {
            frame(painter, swatch, colourOf(key));
        }
        painter.setPen(shown ? palette().windowText().color() : QColor(0x9E, 0x9E, 0x9E));
        drawTextLine(painter, entry.adjusted(swatchSide + 4, 0, 0, 0), Qt::AlignLeft, name, false);
        legendEntries_.emplace_back(key.series, entry);
        x = entry.right() + 14;
    }
    painter.setBrush(Qt::NoBrush);
}

// Nice numbers over the span's range, with their grid lines; a label that would overlap the one
// below it is left out.
void TrendsView::paintValueAxis(QPainter& painter, std::size_t chart) {
    const QRect& plot = plots_[chart];
    const ChartPicture& picture = pictures_[chart];
    const QFontMetrics metrics = fontMetrics();
    // A label every two lines or so; at least two, so that the scale reads.
    int wanted = std::clamp(plot.height() * 2 / (3 * metrics.height()), 3, 6);
    ValueTicks ticks = valueTicks(picture.low, picture.high, wanted);
    while (ticks.values.size() < 2 && wanted < 8) {
        ticks = valueTicks(picture.low, picture.high, ++wanted);
    }
    int lowestTop = plot.bottom() + metrics.height();
    const int decimals = decimalsOf(ticks);
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        const int y = static_cast<int>(std::lround(yOf(chart, ticks.values[i])));
        painter.fillRect(QRect(plot.left(), y, plot.width(), 1), gridColour);
        QRect label(0, y - metrics.height() / 2, plot.left() - 6, metrics.height());
        label.moveTop(
            std::clamp(label.top(), headers_[chart].top(), plot.bottom() - label.height()));
        if (label.bottom() >= lowestTop) {
            continue;
        }
        const QString text = QString::number(ticks.values[i], 'f', decimals);
        painter.setPen(palette().windowText().color());
        const int textWidth = drawTextLine(painter, label, Qt::AlignRight, text, false);
        valueLabels_[chart].push_back(
            {text, QRect(label.right() - textWidth + 1, label.top(), textWidth, label.height())});
        lowestTop = label.top();
    }
}

// The band between the limits stays white; beyond them, a tint and a dashed line.
void TrendsView::paintLimits(QPainter& painter, std::size_t chart) {
    const Limits& limits = limits_[charts_[chart].column];
    const QRect& plot = plots_[chart];
    QPen dashed(limitColour, 1, Qt::DashLine);
    // Clamping lets one fill serve every case. A high limit above the range gives the plot's top
    // and so an empty tint; one below the range gives bottom + 1 and tints the whole plot.
    const auto at = [&](double value) {
        return std::clamp(static_cast<int>(std::lround(yOf(chart, value))), plot.top(),
                          plot.bottom() + 1);
    };
    if (limits.high) {
        const int y = at(*limits.high);
        painter.fillRect(QRect(plot.left(), plot.top(), plot.width(), y - plot.top()),
                         QColor(0xD3, 0x2F, 0x2F, 18));
        painter.setPen(dashed);
        if (y > plot.top() && y <= plot.bottom()) {
            painter.drawLine(plot.left(), y, plot.right(), y);
        }
    }
    if (limits.low) {
        const int y = at(*limits.low);
        painter.fillRect(QRect(plot.left(), y, plot.width(), plot.bottom() + 1 - y),
                         QColor(0xD3, 0x2F, 0x2F, 18));
        painter.setPen(dashed);
        if (y >= plot.top() && y < plot.bottom()) {
            painter.drawLine(plot.left(), y, plot.right(), y);
        }
    }
}

// Each column's band from its minimum to its maximum, then the means joined, broken at gaps;
// Each column's band from its minimum to its maximum, in a pale shade of the curve's colour;
// opaque, since blending a column at a time costs more than all the rest of the drawing. The
// bands of every curve go under the lines of all.
void TrendsView::paintBand(QPainter& painter, std::size_t chart, const TrendsCurve& curve) {
    const QColor colour = colourOf(keyOf(chart, curve.series));
    // Each channel keeps 30 % of its distance from white: a channel at 0 becomes 0.7 and one at 1
    // stays 1.
    const QColor band =
        QColor::fromRgbF(1 - (1 - colour.redF()) * 0.3f, 1 - (1 - colour.greenF()) * 0.3f,
                         1 - (1 - colour.blueF()) * 0.3f);
    // Half a pixel moves the lines to the centre of their column; paintLine uses the same offset,
    // so means sit on their bands.
    const double left = plots_[chart].left() + 0.5;
    std::vector<QLineF> bands;
    for (const CurvePoint& point : curve.points) {
        // A column whose readings are all equal has no height to show and is left to the line of
        // means.
        if (point.max > point.min) {
            const double x = left + static_cast<double>(point.column);
            bands.emplace_back(x, yOf(chart, point.max), x, yOf(chart, point.min));
        }
    }
    painter.setPen(QPen(band, 0));
    painter.drawLines(bands.data(), static_cast<int>(bands.size()));
}

// The means joined, broken at gaps, in a cosmetic pen (a pixel wide, drawn without a stroker);
// a point joined to nothing is a dot, and so is every reading once they stand apart.
void TrendsView::paintLine(QPainter& painter, std::size_t chart, const TrendsCurve& curve) {
    const QColor colour = colourOf(keyOf(chart, curve.series));
    const double left = plots_[chart].left() + 0.5;
    painter.setPen(QPen(colour, 0));
    const bool sparse = curve.points.size() * 6 < static_cast<std::size_t>(plots_[chart].width());
    QPolygonF line;
    const auto flush = [&] {
        if (line.size() == 1 || (sparse && !line.isEmpty())) {
            const QImage& dot = dotOf(colour);
            for (const QPointF& point : line) {
                painter.drawImage(
                    QPointF(std::floor(point.x()) - dotRadius, std::floor(point.y()) - dotRadius),
                    dot);
            }
        }
        if (line.size() > 1) {
            painter.drawPolyline(line);
        }
        line.clear();
    };
    for (const CurvePoint& point : curve.points) {
        if (!point.joined) {
            flush();
        }
        line.append(QPointF(left + static_cast<double>(point.column), yOf(chart, point.mean)));
    }
    flush();
}

// The texts of the axes and legends, shaped once: shaping them again at every redraw of a live
// run cost a fifth of it. Forgotten when the font changes, and when there are many.
const TrendsView::ShapedText& TrendsView::shapedText(const QString& text, bool bold) const {
    QHash<QString, ShapedText>& cache = shaped_[bold ? 1 : 0];
    const auto found = cache.constFind(text);
    if (found != cache.constEnd()) {
        return *found;
    }
    if (cache.size() > 2000) {
        cache.clear();
    }
    QFont shapedFont = font();
    shapedFont.setBold(bold);
    ShapedText shaped{QStaticText(text), QFontMetrics(shapedFont).horizontalAdvance(text)};
    shaped.text.setTextFormat(Qt::PlainText);
    shaped.text.setPerformanceHint(QStaticText::AggressiveCaching);
    shaped.text.prepare(QTransform(), shapedFont);
    return *cache.insert(text, std::move(shaped));
}

// One line of text at the left or the right of rect, in its middle; its width.
int TrendsView::drawTextLine(QPainter& painter, const QRect& rect, Qt::Alignment align,
                             const QString& text, bool bold) const {
    QFont wanted = font();
    wanted.setBold(bold);
    if (painter.font() != wanted) {
        painter.setFont(wanted);
    }
    const ShapedText& shaped = shapedText(text, bold);
    const int height = QFontMetrics(wanted).height();
    const int x = (align & Qt::AlignRight) ? rect.right() + 1 - shaped.width : rect.left();
    painter.drawStaticText(QPoint(x, rect.top() + (rect.height() - height) / 2), shaped.text);
    return shaped.width;
}

void TrendsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        for (auto& cache : shaped_) {
            cache.clear();
        }
    }
}

// A dot drawn once a colour and stamped: an ellipse a reading, each made into a path and filled,
// cost more than all the rest of a chart of a young run.
const QImage& TrendsView::dotOf(const QColor& colour) const {
    const qreal ratio = devicePixelRatioF();
    auto found = dots_.find(colour.rgba());
    if (found == dots_.end() || found->second.devicePixelRatio() != ratio) {
        const int side = 2 * dotRadius + 1;
        QImage dot(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        dot.setDevicePixelRatio(ratio);
        dot.fill(Qt::transparent);
        QPainter stamp(&dot);
        stamp.setPen(QPen(colour, 0));
        stamp.setBrush(colour);
        stamp.drawEllipse(QPointF(dotRadius + 0.5, dotRadius + 0.5), 2.0, 2.0);
        stamp.end();
        found = dots_.insert_or_assign(colour.rgba(), std::move(dot)).first;
    }
    return found->second;
}

// The series must be one of the chart's curves, as the search result is used directly. This is why
// new charts have to mark the pictures dirty before the next paint.
const TrendsCurveKey& TrendsView::keyOf(std::size_t chart, std::size_t series) const {
    return *std::find_if(charts_[chart].curves.begin(), charts_[chart].curves.end(),
                         [&](const TrendsCurveKey& k) { return k.series == series; });
}

// Under the last chart, the labels of the round times, from the tick rightwards, each whole:
// one that would not fit the width, or would touch the one before, is left out, never cut.
void TrendsView::paintTimeAxis(QPainter& painter, const std::vector<TimeTick>& ticks) {
    const QFontMetrics metrics = fontMetrics();
    for (const TimeTick& tick : ticks) {
        const int x = static_cast<int>(std::lround(xOf(static_cast<double>(tick.time))));
        painter.fillRect(QRect(x, axisTop_, 1, 5), QColor(0x75, 0x75, 0x75));
        const QString text = qtext(tick.label);
        const QStringList lines = text.split('\n');
        int textWidth = 0;
        for (const QString& line : lines) {
            textWidth = std::max(textWidth, shapedText(line, false).width);
        }
        const QRect bounds(
            x + 3, axisTop_ + 3, textWidth,
            static_cast<int>(lines.size() - 1) * metrics.lineSpacing() + metrics.height());
        // A label with its offset, in the hour that autumn repeats, may reach the next tick's.
        if (bounds.right() > width() - 2 ||
            (!timeLabels_.empty() && bounds.left() <= timeLabels_.back().rect.right() + 4)) {
            continue;
        }
        painter.setPen(palette().windowText().color());
        for (int i = 0; i < lines.size(); ++i) {
            drawTextLine(painter,
                         QRect(bounds.left(), bounds.top() + i * metrics.lineSpacing(),
                               bounds.width(), metrics.height()),
                         Qt::AlignLeft, lines[i], false);
        }
        timeLabels_.push_back({text, bounds});
    }
}

// The span being chosen with Shift or Ctrl, and the one whose statistics are shown.
void TrendsView::paintSpans(QPainter& painter) {
    const auto shade = [&](Span span, const QColor& colour) {
        // Both ends are cut to the plots. A span wholly to one side comes out with its end before
        // its start, and nothing is painted.
        const int from =
            std::max(plots_.front().left(),
                     static_cast<int>(std::lround(xOf(static_cast<double>(span.first)))));
        const int to =
            std::min(plots_.front().right(),
                     static_cast<int>(std::lround(xOf(static_cast<double>(span.second)))));
        if (to < from) {
            return;
        }
        for (const QRect& plot : plots_) {
            painter.fillRect(QRect(from, plot.top(), to - from + 1, plot.height()), colour);
        }
    };
    if (marked_) {
        shade(*marked_, markedColour);
    }
    if (drag_ == Drag::zoomTo || drag_ == Drag::mark) {
        shade(dragSpan(), drag_ == Drag::mark ? markedColour : selectionColour);
    }
}

void TrendsView::setCursorTime(std::optional<std::int64_t> time) {
    if (time != cursorTime_) {
        cursorTime_ = time;
        update();
    }
}

void TrendsView::paintCursor(QPainter& painter) {
    if (!cursorTime_ || *cursorTime_ < span_.from() || *cursorTime_ >= span_.to()) {
        return;
    }
    const int x = static_cast<int>(std::lround(xOf(static_cast<double>(*cursorTime_))));
    for (const QRect& plot : plots_) {
        painter.fillRect(QRect(x - 1, plot.top(), 2, plot.height()), orange);
    }
}

// Headers, gaps between charts and both axes belong to no chart, so no drag starts there and no
// pointer box appears.
std::optional<std::size_t> TrendsView::chartAt(QPoint point) const {
    for (std::size_t chart = 0; chart < trendsChartCount; ++chart) {
        if (plots_[chart].contains(point)) {
            return chart;
        }
    }
    return std::nullopt;
}

namespace {

// The column nearest the pointer's that holds a reading of one of the chart's curves: zoomed in,
// the readings stand apart and the pointer is rarely on one; nothing when no curve has any.
std::optional<std::size_t> nearestColumn(const std::vector<TrendsCurve>& curves, int column) {
    const auto k = static_cast<std::size_t>(std::max(0, column));
    std::optional<std::size_t> nearest;
    const auto distance = [k](std::size_t c) { return c > k ? c - k : k - c; };
    for (const TrendsCurve& curve : curves) {
        const auto after =
            std::lower_bound(curve.points.begin(), curve.points.end(), k,
                             [](const CurvePoint& p, std::size_t c) { return p.column < c; });
        for (const auto at : {after, after == curve.points.begin() ? after : std::prev(after)}) {
            if (at != curve.points.end() &&
                (!nearest || distance(at->column) < distance(*nearest) ||
                 (distance(at->column) == distance(*nearest) && at->column < *nearest))) {
                nearest = at->column;
            }
        }
    }
    return nearest;
}

const CurvePoint* pointAt(const TrendsCurve& curve, std::size_t column) {
    const auto at =
        std::lower_bound(curve.points.begin(), curve.points.end(), column,
                         [](const CurvePoint& p, std::size_t c) { return p.column < c; });
    return at != curve.points.end() && at->column == column ? &*at : nullptr;
}

// The lines of the box, its first the time; when they stand taller than the room, the values
// share lines, side by side, as few as it takes.
QString boxText(const QStringList& lines, const QFontMetrics& metrics, int room) {
    const int values = static_cast<int>(lines.size()) - 1;
    for (int perLine = 1; perLine < std::max(1, values); ++perLine) {
        const int rows = 1 + (values + perLine - 1) / perLine;
        if (rows * metrics.lineSpacing() + 8 <= room) {
            if (perLine == 1) {
                return lines.join('\n');
            }
            QStringList joined{lines.front()};
            for (int i = 0; i < values; i += perLine) {
                joined.append(lines.mid(1 + i, perLine).join("    "));
            }
            return joined.join('\n');
        }
    }
    return values <= 1 ? lines.join('\n') : lines.front() + '\n' + lines.mid(1).join("    ");
}

}  // namespace

// The time of the reading nearest the pointer, then each curve shown: its reading, or the
// column's minimum, mean and maximum when it holds several; the time is that of what is said.
// In a gap, the pointer's time and no reading: a reading beyond the gap is not the one there.
QStringList TrendsView::pointerLines(std::size_t chart, int column) const {
    const std::size_t readingColumn = charts_[chart].column;
    const QString unit = qtext(charts_[chart].unit);
    const std::vector<TrendsCurve>& curves = pictures_[chart].curves;
    const std::optional<std::size_t> nearest = nearestColumn(curves, column);
    // In a gap, where no frame came for more than three frame periods, nothing is near.
    const double pointerTime = timeAt(plots_[chart].left() + column);
    const auto isNear = [&](std::size_t k) {
        if (k >= columnTimes_.size() || !columnTimes_[k]) {
            return false;
        }
        const TimeRange& times = *columnTimes_[k];
        const double away = std::min(std::abs(pointerTime - static_cast<double>(times.first)),
                                     std::abs(pointerTime - static_cast<double>(times.last)));
        return static_cast<int>(k) == column || away <= 3.0 * static_cast<double>(framePeriod_);
    };
    const bool found = nearest.has_value() && isNear(*nearest);
    const std::size_t said = found ? *nearest : 0;
    QStringList lines;
    if (found) {
        const TimeRange& times = *columnTimes_[said];
        QString when = qtext(dateTimeText(times.first));
        if (times.last != times.first) {
            when += " to " +
                    qtext(withOffsetWhenTwoWays(
                        clockText(localTimeOf(static_cast<std::time_t>(times.last))), times.last));
        }
        lines.append(when);
    } else {
        // Nothing near: the time under the pointer.
        lines.append(qtext(dateTimeText(static_cast<std::int64_t>(std::floor(pointerTime)))));
    }
    for (const TrendsCurve& curve : curves) {
        QString line = qtext(keyOf(chart, curve.series).name) + "  ";
        const CurvePoint* point = found ? pointAt(curve, said) : nullptr;
        if (point == nullptr) {
            line += "no reading";
        } else if (point->count == 1) {
            line += qtext(readingValueText(point->mean, readingColumn)) + " " + unit;
        } else {
            line +=
                "min " + qtext(readingValueText(point->min, readingColumn)) + " · mean " +
                QString::number(point->mean, 'f', readingColumnsInfo[readingColumn].decimals + 1) +
                " · max " + qtext(readingValueText(point->max, readingColumn)) + " " + unit;
        }
        lines.append(line);
    }
    return lines;
}

// A line through every chart at the pointer, and a box of what lies under it in the chart it
// is over, kept inside that chart: in a small window its values share lines, and what still
// does not fit is cut at the chart's edge rather than laid over the next chart.
void TrendsView::paintPointer(QPainter& painter) {
    if (!pointerShown_ || !pointer_) {
        return;
    }
    const auto chart = chartAt(*pointer_);
    if (!chart) {
        return;
    }
    painter.setPen(QPen(QColor(0x42, 0x42, 0x42), 1, Qt::DotLine));
    for (const QRect& plot : plots_) {
        painter.drawLine(pointer_->x(), plot.top(), pointer_->x(), plot.bottom());
    }
    const QRect& plot = plots_[*chart];
    const QFontMetrics metrics = fontMetrics();
    const QString text =
        boxText(pointerLines(*chart, pointer_->x() - plot.left()), metrics, plot.height());
    QRect box = metrics.boundingRect(QRect(0, 0, 4000, 2000), Qt::AlignLeft | Qt::AlignTop, text)
                    .adjusted(-6, -4, 6, 4);
    box.moveTopLeft(*pointer_ + QPoint(14, 10));
    if (box.right() > plot.right()) {
        box.moveRight(pointer_->x() - 14);
    }
    box.moveBottom(std::min(box.bottom(), plot.bottom()));
    box.moveTop(std::max(box.top(), plot.top()));
    box.moveLeft(std::max(box.left(), plot.left()));
    painter.save();
    painter.setClipRect(plot);
    painter.setPen(QColor(0x9E, 0x9E, 0x9E));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box.adjusted(0, 0, -1, -1));  // the pen draws on the inside edges
    painter.setPen(palette().windowText().color());
    painter.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
    pointerBox_ = PaintedText{text, box.intersected(plot)};
}

// Dragging left or right gives the same span, as the ends are sorted first. They are rounded
// outwards to whole seconds, and the span is at least one second long. Once the pointer has left
// the widget, the start point stands in for it.
TrendsView::Span TrendsView::dragSpan() const {
    const int x = pointer_ ? pointer_->x() : dragStart_.x();
    const auto a = static_cast<std::int64_t>(std::floor(timeAt(std::min(x, dragStart_.x()))));
    const auto b = static_cast<std::int64_t>(std::ceil(timeAt(std::max(x, dragStart_.x()))));
    return {a, std::max(b, a + 1)};
}

void TrendsView::wheelEvent(QWheelEvent* event) {
    if (!drawsReadings() || event->angleDelta().y() == 0) {
        return;
    }
    const QRect& plot = plots_.front();
    // The pointer's place as a share of the plot: 0 at the left edge, 1 at the right. One notch is
    // 120 units, so the factor below is 0.8 for a notch up, 0.64 for two and 1.25 for a notch
    // down.
    const double share = (event->position().x() - plot.left()) / std::max(1, plot.width());
    // A notch up zooms in by a quarter.
    span_.zoom(std::pow(1.25, -event->angleDelta().y() / 120.0), share);
    spanChanged();
    event->accept();
}

void TrendsView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drawsReadings()) {
        return;
    }
    // The legend comes first and ends the press, so showing or hiding a curve never starts a drag.
    for (const auto& [series, entry] : legendEntries_) {
        if (entry.contains(event->pos())) {
            setShown(series, !shows(series));
            return;
        }
    }
    if (!chartAt(event->pos())) {
        return;
    }
    dragStart_ = event->pos();
    dragStartFrom_ = span_.from();
    // Shift is tested first and wins when both keys are held. The kind of drag is fixed at the
    // press; changing the keys midway has no effect.
    drag_ = event->modifiers() & Qt::ShiftModifier     ? Drag::zoomTo
            : event->modifiers() & Qt::ControlModifier ? Drag::mark
                                                       : Drag::pan;
}

void TrendsView::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->pos();
    if (drag_ == Drag::pan) {
        const double seconds = (event->pos().x() - dragStart_.x()) *
                               static_cast<double>(span_.length()) /
                               std::max(1, plots_.front().width());
        // Measured from the span's start at the press, not from the last move, so rounding to
        // whole seconds does not add up along the drag. In a plot 900 wide showing 3600 seconds,
        // 90 pixels to the right asks for a start 360 seconds earlier.
        const std::int64_t wanted = dragStartFrom_ - std::llround(seconds);
        if (wanted != span_.from()) {
            span_.pan(wanted - span_.from());
            spanChanged();
        }
    }
    // Needed even without a drag, as the pointer's line and box move too.
    update();
}

void TrendsView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::none) {
        return;
    }
    pointer_ = event->pos();
    const Drag drag = drag_;
    drag_ = Drag::none;
    const bool chosen = std::abs(event->pos().x() - dragStart_.x()) >= 3;
    if (drag == Drag::zoomTo && chosen) {
        const Span span = dragSpan();
        span_.show(span.first, span.second);
        spanChanged();
    } else if (drag == Drag::mark && chosen) {
        const Span span = dragSpan();
        emit spanMarked(span.first, span.second);
    } else if (drag == Drag::pan && !chosen) {
        emit clickedAt(std::llround(timeAt(event->pos().x())));
    }
    update();
}

void TrendsView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drawsReadings() && chartAt(event->pos())) {
        span_.showWholeRun();
        spanChanged();
    }
}

void TrendsView::keyPressEvent(QKeyEvent* event) {
    if (!drawsReadings()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // At least one second, or the arrows would do nothing on a span shorter than four seconds.
    const std::int64_t quarter = std::max<std::int64_t>(1, span_.length() / 4);
    // A span that follows keeps its right end at the newest reading.
    const double anchor = span_.following() ? 1.0 : 0.5;
    switch (event->key()) {
        case Qt::Key_Plus:
        // On many keyboards plus is Shift with the equals key, so the bare key zooms in as well.
        case Qt::Key_Equal:
            span_.zoom(0.5, anchor);
            break;
        case Qt::Key_Minus:
            span_.zoom(2.0, anchor);
            break;
        case Qt::Key_Left:
            span_.pan(-quarter);
            break;
        case Qt::Key_Right:
            span_.pan(quarter);
            break;
        case Qt::Key_Home:
            span_.showWholeRun();
            break;
        case Qt::Key_End:
            span_.follow();
            break;
        case Qt::Key_S:
            emit spanMarked(span_.from(), span_.to());
            // The span has not moved, so this returns before spanChanged.
            return;
        default:
            // Keys not used here go on to the base class, which lets a parent widget have them.
            QWidget::keyPressEvent(event);
            return;
    }
    spanChanged();
}

void TrendsView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // With no pointer position, paintPointer draws neither line nor box.
    pointer_.reset();
    update();
}

}  // namespace kelvaro::ui
