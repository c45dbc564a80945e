/*
 * Keeps a pool of text items under a chart item and shows as many as there are texts. Surplus
 * items are hidden, not deleted, and serve again when the count grows.
 */
#include "bodies/chart_labels.h"

#include <QGraphicsSimpleTextItem>

#include "qt_text.h"

namespace kelvaro::ui {

// The look is also kept for the items setTexts makes later.
void ChartLabels::setLook(QFont font, QBrush brush) {
    font_ = std::move(font);
    brush_ = std::move(brush);
    for (QGraphicsSimpleTextItem* item : items_) {
        item->setFont(font_);
        item->setBrush(brush_);
    }
}

void ChartLabels::setTexts(const std::vector<std::string>& texts) {
    while (items_.size() < texts.size()) {
        auto* item = new QGraphicsSimpleTextItem(parent_);  // fades with the chart
        item->setFont(font_);
        item->setBrush(brush_);
        items_.push_back(item);
    }
    // After six texts, a call with four hides items 4 and 5 and leaves their old words in place;
    // shown_ keeps texts() from reporting them.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const bool used = i < texts.size();
        if (used && items_[i]->text() != qtext(texts[i])) {
            items_[i]->setText(qtext(texts[i]));
        }
        items_[i]->setVisible(used);
    }
    shown_ = texts.size();
}

QStringList ChartLabels::texts() const {
    QStringList texts;
    for (std::size_t i = 0; i < shown_; ++i) {
        texts.append(items_[i]->text());
    }
    return texts;
}

}  // namespace kelvaro::ui
