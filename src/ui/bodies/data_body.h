// The Data screen: the newest values of each phase and of the sum as tables, refreshed once a
// second, with the wiring mode above them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "bodies/body.h"
#include "bodies/data_blocks.h"
#include "classes/phases.h"
#include "views/data_screen_state.h"

class QComboBox;
class QLabel;
class QScrollArea;

namespace kelvaro::ui {

class DataDisplay;

class DataBody : public Body {
    Q_OBJECT
  public:
    explicit DataBody(const Phases& phases, QWidget* parent = nullptr);
    ~DataBody() override;
    BodyKind kind() const override { return BodyKind::data; }

    const DataScreenState& state() const { return state_; }
    QComboBox* phaseList() const { return phaseList_; }
    QLabel* modeLine() const { return modeLine_; }
    // Said in place of the tables while there is no reading.
    QLabel* emptyNoteLine() const { return emptyNote_; }
    // The text size the tables were last built with, chosen to fill the room they have.
    const TableSizes& tableSizes() const { return sizes_; }

    // The values of a new reading show as it is stored, not at the next second.
    void pollDone() override { tick(); }

  protected:
    void emptyNoteChanged() override;
    void refresh() override;
    void restyleStale() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void fitToRoom();
    void choose(int index);
    void redraw();
    void rebuildTables();
    void setValuesInPlace();
    QWidget* singleBlock(QWidget* parent);
    QWidget* fourBlocks(QWidget* parent);

    const Phases& phases_;
    DataScreenState state_;
    QLabel* modeLine_;
    QComboBox* phaseList_;
    QWidget* tables_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    TableSizes sizes_;
    // What the tables were built for: the same choice and wiring only take new texts.
    std::string builtFor_;
    struct Shown {
        DataDisplay* display;
        const std::array<std::string, 5>* legends;
        const DataPhase* values;
    };
    std::vector<Shown> displays_;
};

}  // namespace kelvaro::ui
