// The Graphs screen: four live charts of one phase (voltage, current, angle, power), the phase
// chosen in a drop-down and what three of the charts plot chosen under them.
#pragma once

#include <array>
#include <string>

#include "bodies/body.h"
#include "classes/phases.h"
#include "views/graph_screen_state.h"
#include "views/image_captions.h"

class QButtonGroup;
class QComboBox;
class QImage;
class QLabel;
class QScrollArea;
class QWidget;

namespace kelvaro::ui {

class GraphWidget;

class Graphbody : public Body {
    Q_OBJECT
  public:
    enum Chart { voltage, current, angle, power };

    explicit Graphbody(const Phases& phases, QWidget* parent = nullptr);
    ~Graphbody() override;
    BodyKind kind() const override { return BodyKind::graphs; }

    const GraphScreenState& state() const { return state_; }
    QComboBox* phaseList() const { return phaseList_; }
    QLabel* modeLine() const { return modeLine_; }
    QWidget* charts() const { return charts_; }
    // Said in place of the charts while there is no reading.
    QLabel* emptyNoteLine() const { return emptyNote_; }
    GraphWidget* chart(Chart which) const { return panels_[which].graph; }
    QLabel* title(Chart which) const { return panels_[which].title; }
    QWidget* panel(Chart which) const { return panels_[which].box; }
    // Said in place of the power chart when the device does not measure that power.
    QLabel* powerNotMeasured() const { return powerNotMeasured_; }
    // The radio row under the voltage, angle or power chart (an empty row of the same height
    // under the current chart, so that charts side by side line up).
    QButtonGroup* choices(Chart which) const { return panels_[which].choices; }
    QWidget* choiceRow(Chart which) const { return panels_[which].choiceRow; }

    // The pictures a right click on a chart offers to save, each under its caption, and the
    // names they are offered under: that chart, and all the charts shown.
    QImage chartImage(Chart which);
    QString chartImageName(Chart which) const;
    QImage chartsImage();
    bool savesImage() const override { return true; }
    // The charts shown, as one picture.
    void saveImage() override;
    QString chartsImageName() const;

  protected:
    void emptyNoteChanged() override;
    void refresh() override;
    void restyleStale() override;

  private:
    struct Panel {
        QWidget* box = nullptr;
        QLabel* title = nullptr;
        GraphWidget* graph = nullptr;
        QWidget* choiceRow = nullptr;
        QButtonGroup* choices = nullptr;
        std::string titleText;  // without its unit: "Voltage V1"
    };

    Panel makePanel(Chart which, const char* const* entries, QWidget* parent);
    void choose(Chart which, const QString& entry);
    // The record key a chart plots, as the choices stand.
    std::string keyOf(Chart which) const;
    ChartCaption captionOf(Chart which) const;
    void offerImages(Chart which, QPoint at);
    void choosePhase(int index);
    void redraw();

    const Phases& phases_;
    GraphScreenState state_;
    QLabel* modeLine_;
    QComboBox* phaseList_;
    QWidget* charts_;
    QScrollArea* scroll_ = nullptr;
    QLabel* emptyNote_;
    std::array<Panel, 4> panels_;
    QLabel* powerNotMeasured_ = nullptr;
};

}  // namespace kelvaro::ui
