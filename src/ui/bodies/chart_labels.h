// Labels a chart paints itself, beside its axes: the axes' own labels are elided once they stand
// close, and laying out an axis's categories costs a layout of the whole chart at each change.
#pragma once

#include <QBrush>
#include <QFont>
#include <QStringList>

#include <string>
#include <vector>

class QGraphicsItem;
class QGraphicsSimpleTextItem;

namespace kelvaro::ui {

class ChartLabels {
  public:
    explicit ChartLabels(QGraphicsItem* parent) : parent_(parent) {}

    // The look of the axis the labels stand for, once the chart has styled it.
    void setLook(QFont font, QBrush brush);

    // Shows these texts, one item each; items are made only as their count grows.
    void setTexts(const std::vector<std::string>& texts);
    QStringList texts() const;
    std::size_t size() const { return shown_; }
    QGraphicsSimpleTextItem* at(std::size_t i) const { return items_[i]; }

  private:
    QGraphicsItem* parent_;
    QFont font_;
    QBrush brush_;
    std::vector<QGraphicsSimpleTextItem*> items_;  // owned by the parent item
    std::size_t shown_ = 0;
};

}  // namespace kelvaro::ui
