#include "bodies/data_body.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "bodies/body_parts.h"
#include "qt_text.h"

namespace kelvaro::ui {

DataBody::DataBody(const Phases& phases, QWidget* parent)
    : Body(parent),
      phases_(phases),
      modeLine_(modeLineLabel(this)),
      phaseList_(phaseListBox(phaseChoices, this)) {
    tables_ = new QWidget;
    new QVBoxLayout(tables_);
    scroll_ = layOutUnderHeader(*this, modeLine_, phaseList_, tables_);
    scroll_->setFocusPolicy(Qt::NoFocus);  // every table shows whole: nothing to scroll to
    // Before any reading there is nothing to tabulate: the screen says what to do instead, as
    // the other screens do, in the scroll area's place.
    emptyNote_ = emptyNoteLabel(this);
    emptyNote_->setText(emptyNote());
    static_cast<QBoxLayout*>(layout())->addWidget(emptyNote_, 1);

    connect(phaseList_, &QComboBox::activated, this, &DataBody::choose);
    refreshEverySecond();
    // Drawn at once from what is known, not a second later: a delta device shows in delta.
    try {
        state_.refresh(phases_);
    } catch (const std::exception&) {
        // A history in an unexpected shape: the start texts stand until the next refresh.
    }
    redraw();
}

DataBody::~DataBody() {
    state_.disposed = true;
}

void DataBody::refresh() {
    try {
        if (state_.refresh(phases_)) {
            redraw();
        }
    } catch (const std::exception&) {
        // A history in an unexpected shape costs this refresh only.
    }
}

void DataBody::choose(int index) {
    if (index < 0) {
        return;
    }
    state_.choose(phases_, phaseList_->itemText(index).toStdString());
    redraw();
}

void DataBody::redraw() {
    modeLine_->setText("<b>Mode : </b>" +
                       qtext(modeName(phases_, state_.modeLetter)).toHtmlEscaped());
    showChosenPhase(*phaseList_, qtext(state_.selectedPhase));
    // Each is set, as a widget made under a hidden screen is shown with it unless hidden here.
    const bool data = !phases_.phase1.empty();
    const bool tablesAppear = data && scroll_->isHidden();
    scroll_->setVisible(data);
    emptyNote_->setVisible(!data);

    const std::string shape = state_.selectedPhase + (state_.modeLetter == "D" ? "/D" : "/-");
    if (shape == builtFor_) {
        setValuesInPlace();
        if (tablesAppear) {
            // The room was measured while the note stood in its place.
            layout()->activate();
            fitToRoom();
        }
    } else {
        builtFor_ = shape;
        rebuildTables();
        fitToRoom();
    }
}

void DataBody::emptyNoteChanged() {
    emptyNote_->setText(emptyNote());
}

void DataBody::resizeEvent(QResizeEvent* event) {
    Body::resizeEvent(event);
    fitToRoom();
}

void DataBody::showEvent(QShowEvent* event) {
    Body::showEvent(event);
    fitToRoom();
}

// The tables take the text size with which they fill the room under the header, from the
// smallest laptop screen to a large one, rather than scrolling at one and leaving half the
// other empty. Every size follows the text's, so the tables' size is in proportion to it.
void DataBody::fitToRoom() {
    if (!isVisible() || tables_->layout()->isEmpty()) {
        return;
    }
    const QSize room = scroll_->maximumViewportSize();
    const QSize needed = tables_->layout()->sizeHint();
    if (room.isEmpty() || needed.isEmpty()) {
        return;
    }
    const double scale = std::min(static_cast<double>(room.width()) / needed.width(),
                                  static_cast<double>(room.height()) / needed.height());
    const int fitting = std::clamp(static_cast<int>(std::floor(sizes_.textPixels * scale)),
                                   TableSizes::smallestText, TableSizes::largestText);
    if (fitting != sizes_.textPixels) {
        sizes_.textPixels = fitting;
        rebuildTables();
    }
}

// Every second the same labels take their new texts: recreating a hundred labels a second
// cost a noticeable share of a core and lost any selection.
void DataBody::setValuesInPlace() {
    for (const Shown& shown : displays_) {
        shown.display->setValues(*shown.legends, *shown.values);
    }
}

void DataBody::rebuildTables() {
    QLayout* layout = tables_->layout();
    displays_.clear();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool all = state_.selectedPhase == "All Phases";
    layout->addWidget(all ? fourBlocks(tables_) : singleBlock(tables_));
    for (const Shown& shown : displays_) {
        shown.display->setStale(stale());
    }
}

void DataBody::restyleStale() {
    for (const Shown& shown : displays_) {
        shown.display->setStale(stale());
    }
}

QWidget* DataBody::singleBlock(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, sizes_.secondRowMargin(), 0, 0);
    auto* display =
        new DataDisplay(qtext(state_.selectedPhase), state_.selectedLegends, state_.modeLetter,
                        state_.selectedValues, state_.powerRowNames, sizes_, holder);
    displays_.push_back({display, &state_.selectedLegends, &state_.selectedValues});
    layout->addWidget(display);
    layout->addStretch();
    return holder;
}

QWidget* DataBody::fourBlocks(QWidget* parent) {
    struct Block {
        const char* name;
        const std::array<std::string, 5>& legends;
        const DataPhase& values;
        int topMargin;
    };
    const int first = sizes_.firstRowMargin();
    const int second = sizes_.secondRowMargin();
    const Block left[] = {{"Phase 1", state_.phase1Legends, state_.phase1Values, first},
                          {"Phase 2", state_.phase2Legends, state_.phase2Values, second}};
    const Block right[] = {{"Phase 3", state_.phase3Legends, state_.phase3Values, first},
                           {"Sum Phases", state_.phase1Legends, state_.sumValues, second}};

    auto* holder = new QWidget(parent);
    auto* columns = new QHBoxLayout(holder);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(sizes_.blocksGap());
    for (const auto& side : {left, right}) {
        auto* column = new QVBoxLayout;
        column->setSpacing(sizes_.textPixels / 2);
        for (int i = 0; i < 2; ++i) {
            const Block& block = side[i];
            column->addWidget(new TitleDataBlock(block.name, block.topMargin, sizes_, holder));
            auto* display = new DataDisplay(block.name, block.legends, state_.modeLetter,
                                            block.values, state_.powerRowNames, sizes_, holder);
            displays_.push_back({display, &block.legends, &block.values});
            column->addWidget(display);
        }
        column->addStretch();
        columns->addLayout(column);
    }
    columns->addStretch();
    return holder;
}

}  // namespace kelvaro::ui
