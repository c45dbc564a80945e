#include "bodies/graph_body.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "bodies/body_parts.h"
#include "bodies/graph_widget.h"
#include "image_save.h"
#include "qt_text.h"
#include "ui_style.h"
#include "views/data_phase.h"
#include "views/image_captions.h"

namespace kelvaro::ui {

namespace {

// Each list ends in nullptr, which is how makePanel finds its end. The texts are also the values:
// a clicked button's text goes to state_ as the choice, and check() finds the button by comparing
// its text with the mode, so a reworded entry must change there too.
constexpr const char* voltageEntries[] = {"V", "U", nullptr};
constexpr const char* angleEntries[] = {"(I,V)", "(I,U)", nullptr};
constexpr const char* powerEntries[] = {"Actif", "Reactif", nullptr};
constexpr std::string_view phaseNames[] = {"Phase 1", "Phase 2", "Phase 3"};

// Brings the buttons in line with state_. setChecked does not emit buttonClicked, so this cannot
// lead back into choose() and another redraw.
void check(QButtonGroup* group, const std::string& entry) {
    if (group == nullptr) {
        return;
    }
    for (QAbstractButton* button : group->buttons()) {
        if (button->text().toStdString() == entry && !button->isChecked()) {
            button->setChecked(true);
        }
    }
}

}  // namespace

Graphbody::Graphbody(const Phases& phases, QWidget* parent)
    : Body(parent),
      phases_(phases),
      modeLine_(modeLineLabel(this)),
      phaseList_(phaseListBox(phaseNames, this)),
      charts_(new QWidget),
      emptyNote_(emptyNoteLabel(this)) {
    auto* grid = new QGridLayout(charts_);
    grid->setContentsMargins(0, 4, 0, 0);
    const char* const* entries[] = {voltageEntries, nullptr, angleEntries, powerEntries};
    // The charts share the room the window gives, two by two.
    for (int which = voltage; which <= power; ++which) {
        panels_[which] = makePanel(static_cast<Chart>(which), entries[which], charts_);
        grid->addWidget(panels_[which].box, which / 2, which % 2);
        grid->setColumnStretch(which % 2, 1);
        grid->setRowStretch(which / 2, 1);
    }
    // The note stands in the scroll area's place, not in it: a wrapped text there made the area,
    // sized before its view was, measure the note wrapped in a hundred pixels, and the first
    // paint showed scroll bars both ways.
    scroll_ = layOutUnderHeader(*this, modeLine_, phaseList_, charts_);
    static_cast<QBoxLayout*>(layout())->addWidget(emptyNote_, 1);
    emptyNote_->setText(emptyNote());

    connect(phaseList_, &QComboBox::activated, this, &Graphbody::choosePhase);
    refreshEverySecond();
    // Drawn at once from what is known, not a second later: a delta device shows in delta.
    tick();
}

Graphbody::~Graphbody() {
    state_.disposed = true;
}

// The returned Panel holds plain pointers; the widgets belong to their Qt parents below panel.box.
// The handlers capture the chart's index rather than the Panel, which is a local here and is
// copied into panels_ afterwards.
Graphbody::Panel Graphbody::makePanel(Chart which, const char* const* entries, QWidget* parent) {
    Panel panel;
    panel.box = new QWidget(parent);
    auto* column = new QVBoxLayout(panel.box);
    column->setContentsMargins(0, 0, 16, 4);
    column->setSpacing(2);
    panel.title = new QLabel(panel.box);
    QFont bold = panel.title->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    panel.title->setFont(bold);
    panel.title->setTextFormat(Qt::PlainText);
    column->addWidget(panel.title);
    panel.graph = new GraphWidget(panel.box);
    column->addWidget(panel.graph, 1);
    connect(panel.graph, &GraphWidget::imageMenuAsked, this,
            [this, which](QPoint at) { offerImages(which, at); });
    // Every chart has a row under it, hidden ones keeping their room: charts side by side have
    // the same height, and their axes line up.
    panel.choiceRow = new QWidget(panel.box);
    auto* row = new QHBoxLayout(panel.choiceRow);
    row->setContentsMargins(GraphWidget::margin, 0, 0, 0);
    // A temporary button is measured for the height, so that the current chart's row, which has no
    // buttons, is as high as the others.
    panel.choiceRow->setFixedHeight(QRadioButton("V").sizeHint().height());
    QSizePolicy keepsRoom = panel.choiceRow->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    panel.choiceRow->setSizePolicy(keepsRoom);
    column->addWidget(panel.choiceRow);
    if (entries != nullptr) {
        panel.choices = new QButtonGroup(panel.choiceRow);
        for (const char* const* entry = entries; *entry != nullptr; ++entry) {
            auto* button = new QRadioButton(*entry, panel.choiceRow);
            panel.choices->addButton(button);
            row->addWidget(button);
        }
        connect(panel.choices, &QButtonGroup::buttonClicked, this,
                [this, which](QAbstractButton* button) { choose(which, button->text()); });
    }
    row->addStretch();
    if (which == power) {
        powerNotMeasured_ = new QLabel(panel.box);
        powerNotMeasured_->setWordWrap(true);
        powerNotMeasured_->setAlignment(Qt::AlignCenter);
        powerNotMeasured_->hide();
        // Index 1 lies between the title and the graph. A hidden graph gives up its room, so the
        // notice with the same stretch fills the place the graph had.
        column->insertWidget(1, powerNotMeasured_, 1);
    }
    return panel;
}

void Graphbody::refresh() {
    try {
        state_.refresh(phases_);
        redraw();
    } catch (const std::exception&) {
        // A history in an unexpected shape costs this refresh only.
    }
}

void Graphbody::choosePhase(int index) {
    if (index < 0) {
        return;
    }
    state_.choosePhase(phases_, phaseList_->itemText(index).toStdString());
    redraw();
}

void Graphbody::choose(Chart which, const QString& entry) {
    const std::string choice = entry.toStdString();
    if (which == voltage) {
        state_.chooseVoltage(phases_, choice);
    } else if (which == angle) {
        state_.chooseAngle(phases_, choice);
    } else {
        state_.choosePower(phases_, choice);
    }
    redraw();
}

// The charts are set anew in place: the same widgets take the new records and bounds.
void Graphbody::redraw() {
    state_.build(phases_);
    modeLine_->setText("<b>Mode : </b>" +
                       qtext(modeName(phases_, state_.modeLetter)).toHtmlEscaped());
    showChosenPhase(*phaseList_, qtext(state_.selectedPhase));
    const bool shown = GraphScreenState::chartsShown(phases_);
    // Each is set, a widget not shown yet too: one created under a hidden screen is shown with
    // it unless hidden here, and the toolkit leaves one already so as it is.
    scroll_->setVisible(shown);
    emptyNote_->setVisible(!shown);
    if (!shown) {
        return;
    }
    panels_[voltage].titleText = state_.voltageGraphTitle;
    panels_[current].titleText = "Current";
    panels_[angle].titleText = state_.angleGraphTitle;
    panels_[power].titleText = state_.powerMode == "Actif" ? "Active power" : "Reactive power";
    for (int which = voltage; which <= power; ++which) {
        panels_[which].title->setText(qtext(titleWithUnit(captionOf(static_cast<Chart>(which)))));
        const auto slot = static_cast<std::size_t>(which);
        panels_[which].graph->plot(state_.dataToDisplay, keyOf(static_cast<Chart>(which)),
                                   state_.minForGraph[slot], state_.maxForGraph[slot]);
    }
    panels_[voltage].choiceRow->setVisible(state_.deltaChoicesShown());
    panels_[angle].choiceRow->setVisible(state_.deltaChoicesShown());
    // The device sends no power for the second line in delta wiring: the chart's place says so.
    const bool powerShown = state_.powerChartShown();
    panels_[power].graph->setVisible(powerShown);
    panels_[power].choiceRow->setVisible(powerShown);
    powerNotMeasured_->setVisible(!powerShown);
    if (!powerShown) {
        panels_[power].title->setText("Power");
        powerNotMeasured_->setText("The device does not measure the power of " +
                                   qtext(state_.selectedPhase) + " in delta wiring.");
    }
    check(panels_[voltage].choices, state_.voltageMode);
    check(panels_[angle].choices, state_.angleMode);
    check(panels_[power].choices, state_.powerMode);
}

std::string Graphbody::keyOf(Chart which) const {
    const std::string keys[] = {state_.voltageKey, "current", state_.angleKey, state_.powerKey};
    return keys[which];
}

ChartCaption Graphbody::captionOf(Chart which) const {
    return {panels_[which].titleText, keyOf(which)};
}

QImage Graphbody::chartImage(Chart which) {
    GraphWidget& graph = *panels_[which].graph;
    graph.setSelectionDrawn(false);
    QImage image = captionedPicture(
        graph, chartImageCaption(state_.selectedPhase, captionOf(which), newestReading()));
    graph.setSelectionDrawn(true);
    return image;
}

QString Graphbody::chartImageName(Chart which) const {
    // The title goes in without its unit, for example "Phase 1" and "Current".
    return qtext(imageFileName({state_.selectedPhase, captionOf(which).title}, newestReading()));
}

QImage Graphbody::chartsImage() {
    std::vector<ChartCaption> captions;
    for (int which = voltage; which <= power; ++which) {
        if (!panels_[which].graph->isHidden()) {
            captions.push_back(captionOf(static_cast<Chart>(which)));
        }
    }
    // The choices under the charts are the window's controls, not part of the picture; their
    // rows keep their room, so nothing moves while they are hidden.
    std::vector<QWidget*> rows;
    for (const Panel& panel : panels_) {
        if (!panel.choiceRow->isHidden()) {
            rows.push_back(panel.choiceRow);
            panel.choiceRow->hide();
        }
        panel.graph->setSelectionDrawn(false);
    }
    QImage image = captionedPicture(
        *charts_, chartsImageCaption(state_.selectedPhase, captions, newestReading()));
    for (QWidget* row : rows) {
        row->show();
    }
    for (const Panel& panel : panels_) {
        panel.graph->setSelectionDrawn(true);
    }
    return image;
}

QString Graphbody::chartsImageName() const {
    return qtext(imageFileName({state_.selectedPhase, "Graphs"}, newestReading()));
}

void Graphbody::offerImages(Chart which, QPoint at) {
    QMenu menu(this);
    // The picture is made when the entry is chosen, not when the menu opens, so it shows any
    // refresh that came in between.
    menu.addAction("Save image…", this, [this, which] {
        askAndSaveImage(*this, chartImage(which), chartImageName(which));
    });
    menu.addAction("Save image of all charts…", this,
                   [this] { askAndSaveImage(*this, chartsImage(), chartsImageName()); });
    menu.exec(at);
}

void Graphbody::emptyNoteChanged() {
    emptyNote_->setText(emptyNote());
}

void Graphbody::restyleStale() {
    const bool stale = this->stale();
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, stale ? staleColor : QColor(Qt::black));
    for (const Panel& panel : panels_) {
        panel.title->setPalette(colors);
        // The palette reaches only the title label; the plotted chart is faded through its opacity
        // instead, and both return to full strength once the data is no longer stale.
        panel.graph->chart()->setOpacity(stale ? 0.45 : 1.0);
    }
}

void Graphbody::saveImage() {
    askAndSaveImage(*this, chartsImage(), chartsImageName());
}

}  // namespace kelvaro::ui
