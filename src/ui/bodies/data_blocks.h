// The parts of the Data screen's tables: a column of texts, the block of one phase, and the
// heading above a block.
#pragma once

#include <QLabel>
#include <QWidget>

#include <array>
#include <span>
#include <string>

#include "views/data_screen_state.h"

namespace kelvaro::ui {

// One column of a block: rows of one fixed height, so that neighbouring columns line up.
class ColumnData : public QWidget {
    Q_OBJECT
  public:
    static constexpr int rowHeight = 28;

    ColumnData(std::span<const std::string> cellTexts, bool boldAll, bool isDelta, ColumnKind kind,
               QWidget* parent = nullptr);
    QStringList shownTexts() const;
};

// The block of one phase, or of the sum: the measure part (legends and values), then the power
// part (row titles, instantaneous and average columns). The sum's block has the power part only.
class DataDisplay : public QWidget {
    Q_OBJECT
  public:
    DataDisplay(const QString& phaseName, const std::array<std::string, 5>& legendTexts,
                const std::string& modeLetter, const DataPhase& phaseValues,
                const std::array<std::string, 5>& rowTitles, QWidget* parent = nullptr);
};

// The heading of a block in the four-block view: bold, underlined, in the accent colour.
class TitleDataBlock : public QWidget {
    Q_OBJECT
  public:
    TitleDataBlock(const QString& heading, int topMargin, QWidget* parent = nullptr);

  private:
    QLabel* label_;
};

}  // namespace kelvaro::ui
