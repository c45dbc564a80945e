/*
 * Builds the widgets that show one phase's texts as a table: labels stacked into columns, columns
 * set side by side into a block, and a separate heading. Texts pass from the block to its columns
 * and on to the labels, which are made once and then only updated in place. Text sizes, bold,
 * underline and the delta choice are fixed at construction, so a change to one of them takes new
 * widgets. Greying goes the same way down, from two flags the block keeps.
 */
#include "bodies/data_blocks.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "bodies/steady_label.h"
#include "prepared_label.h"
#include "ui_style.h"

namespace kelvaro::ui {

namespace {

PreparedLabel* cell(const ColumnCell& content, const TableSizes& sizes, QWidget* parent) {
    // The parent owns the label, so the pointers kept in the column's list are never deleted by
    // hand.
    auto* label = new PreparedLabel(QString::fromStdString(content.text), parent);
    QFont font = label->font();
    font.setPixelSize(sizes.textPixels);
    font.setBold(content.bold);
    font.setUnderline(content.underline);
    label->setFont(font);
    label->setFixedHeight(sizes.rowHeight());
    label->setContentsMargins(3, 0, 3, 0);
    return label;
}

}  // namespace

ColumnData::ColumnData(std::span<const std::string> cellTexts, bool boldAll, bool isDelta,
                       ColumnKind kind, const TableSizes& sizes, QWidget* parent)
    : QWidget(parent), sizes_(sizes), boldAll_(boldAll), isDelta_(isDelta), kind_(kind) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The column kind and the delta flag go into the making of the cells here and again at each
    // update, so both passes see the same settings.
    for (const ColumnCell& content : columnCells(cellTexts, boldAll, isDelta, kind)) {
        cells_.push_back(cell(content, sizes_, this));
        layout->addWidget(cells_.back());
        fitWidth(*cells_.back());
    }
    setCellWidth(width_);  // the cells after the widest one too
    setSelectable(false);
    // The stretch takes the spare height below the last row, so the rows stay packed at the top.
    layout->addStretch();
}

// The cells have a fixed size, which spares the whole table a new layout at every change of a
// value; the width only grows, when a text would not fit, so nothing is ever cut.
void ColumnData::fitWidth(const PreparedLabel& label) {
    // The side margins count towards the fixed width: a text 60 pixels wide with margins of 3 and
    // 3 needs 66, so a column 64 wide grows to 66 and one 70 wide stays.
    const QMargins margins = label.contentsMargins();
    const int needed = label.textWidth() + margins.left() + margins.right();
    if (needed > width_) {
        setCellWidth(needed);
    }
}

void ColumnData::setMinimumTextWidth(int width) {
    if (width > width_) {
        setCellWidth(width);
    }
}

// One width for all cells, so growth caused by a single long text widens its whole column.
void ColumnData::setCellWidth(int width) {
    width_ = width;
    for (QLabel* cell : cells_) {
        cell->setFixedWidth(width_);
    }
}

void ColumnData::setTexts(std::span<const std::string> cellTexts) {
    const auto contents = columnCells(cellTexts, boldAll_, isDelta_, kind_);
    // The shorter of the two lists sets the end: surplus texts are dropped, and rows without a new
    // text keep their old one.
    for (std::size_t i = 0; i < contents.size() && i < cells_.size(); ++i) {
        const QString text = QString::fromStdString(contents[i].text);
        if (cells_[i]->text() != text) {
            setTextKeepingSelection(*cells_[i], text);
            fitWidth(*cells_[i]);
        }
    }
}

// Live text is set to plain black, not to the palette's own text colour.
void ColumnData::setStale(bool stale) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, stale ? staleColor : QColor(Qt::black));
    for (QLabel* label : cells_) {
        label->setPalette(colors);
    }
}

// A selectable label lays out each new text through a text document, which costs most of a
// refresh of the screen. The cells turn selectable while the pointer is over their column, and
// stay so while one of them holds a selection.
void ColumnData::enterEvent(QEnterEvent* event) {
    setSelectable(true);
    QWidget::enterEvent(event);
}

void ColumnData::leaveEvent(QEvent* event) {
    // Looked at only when the pointer leaves: a selection cleared later leaves the cells
    // selectable until the next leave.
    const bool holdsSelection = std::any_of(cells_.begin(), cells_.end(),
                                            [](const QLabel* c) { return c->hasSelectedText(); });
    if (!holdsSelection) {
        setSelectable(false);
    }
    QWidget::leaveEvent(event);
}

void ColumnData::setSelectable(bool selectable) {
    for (QLabel* cell : cells_) {
        cell->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse
                                                 : Qt::NoTextInteraction);
    }
}

// Direct children come in the order they were added, so the texts run from the top row down.
QStringList ColumnData::shownTexts() const {
    QStringList texts;
    for (const auto* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        texts << label->text();
    }
    return texts;
}

DataDisplay::DataDisplay(const QString& phaseName, const std::array<std::string, 5>& legendTexts,
                         const std::string& modeLetter, const DataPhase& phaseValues,
                         const std::array<std::string, 5>& rowTitles, const TableSizes& sizes,
                         QWidget* parent)
    : QWidget(parent), absent_(phaseValues.absent) {
    setObjectName(phaseName);
    // Read once, here: later values do not bring a new mode letter, so a switch to or from delta
    // needs a new block.
    const bool isDelta = modeLetter == "D";
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(sizes.columnGap());
    // Each column is at least as wide as a typical long value, so that the tables keep still
    // while the values change from one second to the next.
    const auto addColumn = [&](const char* name, std::span<const std::string> texts, bool bold,
                               ColumnKind kind, const char* widest) {
        auto* column = new ColumnData(texts, bold, isDelta, kind, sizes, this);
        column->setObjectName(name);
        QFont font = column->font();
        font.setPixelSize(sizes.textPixels);
        font.setBold(bold);
        // The font is a copy used for measuring, with the cells' size and weight. Of the 8 extra
        // pixels, 6 cover the cells' side margins and 2 are slack.
        column->setMinimumTextWidth(QFontMetrics(font).horizontalAdvance(widest) + 8);
        layout->addWidget(column, 0, Qt::AlignTop);
        return column;
    };
    // For the sum, the legend and measure pointers stay null, which later updates and restyling
    // test for.
    if (phaseName != "Sum Phases") {
        legend_ = addColumn("legend", legendTexts, true, ColumnKind::measure, "(I1, U12)");
        measure_ =
            addColumn("measure", phaseValues.measureTexts, false, ColumnKind::measure, "000.0 V");
        layout->addSpacing(sizes.partGap());
    }
    // No pointer is kept to the row titles, as their texts and colour stay as built.
    addColumn("rowTitles", rowTitles, true, ColumnKind::power, "ReActive Energy");
    instant_ =
        addColumn("instant", phaseValues.instantTexts, false, ColumnKind::power, "00000 Var.h");
    average_ =
        addColumn("average", phaseValues.averageTexts, false, ColumnKind::power, "-0000 Var");
    layout->addStretch();
    // Comes last because it needs the columns to exist; a phase absent from the start is grey at
    // once.
    restyle();
}

void DataDisplay::setValues(const std::array<std::string, 5>& legendTexts,
                            const DataPhase& phaseValues) {
    // The legend and measure columns are made together, so one test covers both.
    if (measure_ != nullptr) {
        legend_->setTexts(legendTexts);
        measure_->setTexts(phaseValues.measureTexts);
    }
    instant_->setTexts(phaseValues.instantTexts);
    average_->setTexts(phaseValues.averageTexts);
    if (phaseValues.absent != absent_) {
        absent_ = phaseValues.absent;
        restyle();
    }
}

void DataDisplay::setStale(bool stale) {
    stale_ = stale;
    restyle();
}

// Either flag is enough: a phase that is absent stays grey when the values turn live again.
// Legends and row titles are left out and keep their colour.
void DataDisplay::restyle() {
    for (ColumnData* column : {measure_, instant_, average_}) {
        if (column != nullptr) {
            column->setStale(stale_ || absent_);
        }
    }
}

TitleDataBlock::TitleDataBlock(const QString& heading, int topMargin, const TableSizes& sizes,
                               QWidget* parent)
    : QWidget(parent), label_(new QLabel(heading, this)) {
    QFont font = label_->font();
    font.setPixelSize(sizes.headingPixels());
    font.setBold(true);
    font.setUnderline(true);
    label_->setFont(font);
    QPalette colors = label_->palette();
    colors.setColor(QPalette::WindowText, accentColor);
    label_->setPalette(colors);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topMargin, 0, 0);
    layout->addWidget(label_);
}

}  // namespace kelvaro::ui
