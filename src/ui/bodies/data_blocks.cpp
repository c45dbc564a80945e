#include "bodies/data_blocks.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui_style.h"

namespace kelvaro::ui {

namespace {

constexpr int columnGap = 10;
constexpr int partGap = 24;
constexpr int cellPixelSize = 14;

QLabel* cell(const ColumnCell& content, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(content.text), parent);
    QFont font = label->font();
    font.setPixelSize(cellPixelSize);
    font.setBold(content.bold);
    font.setUnderline(content.underline);
    label->setFont(font);
    label->setFixedHeight(ColumnData::rowHeight);
    label->setContentsMargins(3, 0, 3, 0);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

ColumnData::ColumnData(std::span<const std::string> cellTexts, bool boldAll, bool isDelta,
                       ColumnKind kind, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ColumnCell& content : columnCells(cellTexts, boldAll, isDelta, kind)) {
        layout->addWidget(cell(content, this));
    }
    layout->addStretch();
}

QStringList ColumnData::shownTexts() const {
    QStringList texts;
    for (const auto* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        texts << label->text();
    }
    return texts;
}

DataDisplay::DataDisplay(const QString& phaseName, const std::array<std::string, 5>& legendTexts,
                         const std::string& modeLetter, const DataPhase& phaseValues,
                         const std::array<std::string, 5>& rowTitles, QWidget* parent)
    : QWidget(parent) {
    setObjectName(phaseName);
    const bool isDelta = modeLetter == "D";
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(columnGap);
    // Each column is at least as wide as a typical long value, so that the tables keep still
    // while the values change from one second to the next.
    const auto addColumn = [&](const char* name, std::span<const std::string> texts, bool bold,
                               ColumnKind kind, const char* widest) {
        auto* column = new ColumnData(texts, bold, isDelta, kind, this);
        column->setObjectName(name);
        QFont font = column->font();
        font.setPixelSize(cellPixelSize);
        font.setBold(bold);
        column->setMinimumWidth(QFontMetrics(font).horizontalAdvance(widest) + 8);
        layout->addWidget(column, 0, Qt::AlignTop);
    };
    if (phaseName != "Sum Phases") {
        addColumn("legend", legendTexts, true, ColumnKind::measure, "(I1, U12)");
        addColumn("measure", phaseValues.measureTexts, false, ColumnKind::measure, "000.0 V");
        layout->addSpacing(partGap);
    }
    addColumn("rowTitles", rowTitles, true, ColumnKind::power, "ReActive Energy");
    addColumn("instant", phaseValues.instantTexts, false, ColumnKind::power, "00000 Var.h");
    addColumn("average", phaseValues.averageTexts, false, ColumnKind::power, "-0000 Var");
    layout->addStretch();
}

TitleDataBlock::TitleDataBlock(const QString& heading, int topMargin, QWidget* parent)
    : QWidget(parent), label_(new QLabel(heading, this)) {
    QFont font = label_->font();
    font.setPixelSize(18);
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
