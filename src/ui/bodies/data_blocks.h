// The parts of the Data screen's tables: a column of texts, the block of one phase, and the
// heading above a block.
#pragma once

#include <QLabel>
#include <QWidget>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "views/data_screen_state.h"

namespace kelvaro::ui {

class PreparedLabel;

// The sizes of the tables, which all follow the text's: the screen picks the text size with
// which the tables fill the room they have, from the smallest laptop screen to a large one.
struct TableSizes {
    static constexpr int smallestText = 10;
    static constexpr int largestText = 20;

    int textPixels = 14;
    int rowHeight() const { return textPixels * 2; }
    int columnGap() const { return textPixels * 5 / 7; }
    int partGap() const { return textPixels * 12 / 7; }
    int headingPixels() const { return textPixels * 9 / 7; }
    // Above the first row of blocks, and between the two rows.
    int firstRowMargin() const { return textPixels * 4 / 7; }
    int secondRowMargin() const { return textPixels * 2; }
    int blocksGap() const { return textPixels * 2; }
};

// One column of a block: rows of one fixed height, so that neighbouring columns line up.
class ColumnData : public QWidget {
    Q_OBJECT
  public:
    ColumnData(std::span<const std::string> cellTexts, bool boldAll, bool isDelta, ColumnKind kind,
               const TableSizes& sizes, QWidget* parent = nullptr);
    QStringList shownTexts() const;

    // New texts in the same rows, set in place: a selection survives, nothing is laid out anew
    // unless a text changed.
    void setTexts(std::span<const std::string> cellTexts);
    // Values that are not live are greyed.
    void setStale(bool stale);
    // The column is never narrower than this, so that it keeps still while values change.
    void setMinimumTextWidth(int width);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void fitWidth(const PreparedLabel& label);
    void setCellWidth(int width);
    void setSelectable(bool selectable);

    int width_ = 0;
    TableSizes sizes_;
    bool boldAll_;
    bool isDelta_;
    ColumnKind kind_;
    std::vector<PreparedLabel*> cells_;
};

// The block of one phase, or of the sum: the measure part (legends and values), then the power
// part (row titles, instantaneous and average columns). The sum's block has the power part only.
class DataDisplay : public QWidget {
    Q_OBJECT
  public:
    DataDisplay(const QString& phaseName, const std::array<std::string, 5>& legendTexts,
                const std::string& modeLetter, const DataPhase& phaseValues,
                const std::array<std::string, 5>& rowTitles, const TableSizes& sizes,
                QWidget* parent = nullptr);

    // The legends and values of a new second, in the same wiring.
    void setValues(const std::array<std::string, 5>& legendTexts, const DataPhase& phaseValues);
    void setStale(bool stale);

  private:
    // Values that are not live, and those of a phase the wiring does not have, are greyed.
    void restyle();

    bool stale_ = false;
    bool absent_ = false;
    ColumnData* legend_ = nullptr;
    ColumnData* measure_ = nullptr;
    ColumnData* instant_ = nullptr;
    ColumnData* average_ = nullptr;
};

// The heading of a block in the four-block view: bold, underlined, in the accent colour.
class TitleDataBlock : public QWidget {
    Q_OBJECT
  public:
    TitleDataBlock(const QString& heading, int topMargin, const TableSizes& sizes,
                   QWidget* parent = nullptr);

  private:
    QLabel* label_;
};

}  // namespace kelvaro::ui
