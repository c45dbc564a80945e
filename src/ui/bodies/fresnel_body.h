// The Fresnel Diagram screen: the wiring mode, in delta wiring the choice of the voltage
// reference, the phasor diagram, and the legend with one show check box per phase.
#pragma once

#include <array>
#include <string>

#include "bodies/body.h"
#include "bodies/steady_label.h"
#include "classes/phases.h"

class QButtonGroup;
class QImage;
class QLabel;
class QTimer;

namespace kelvaro::ui {

class DiagramBesideLegend;
class FresnelDiagram;
class PhaseCheckBox;

class Fresnelbody : public Body {
    Q_OBJECT
  public:
    explicit Fresnelbody(const Phases& phases, QWidget* parent = nullptr);
    ~Fresnelbody() override;
    BodyKind kind() const override { return BodyKind::fresnel; }

    QLabel* modeLine() const { return modeLine_; }
    QWidget* accordingRow() const { return accordingRow_; }
    QButtonGroup* voltageChoices() const { return voltageChoices_; }
    FresnelDiagram* diagram() const { return diagram_; }
    QWidget* legend() const { return legend_; }
    // Said in place of the diagram while there is no reading.
    QLabel* emptyNoteLine() const { return emptyNote_; }
    QLabel* legendLine(int phase) const {
        return legendLines_[static_cast<std::size_t>(phase - 1)];
    }
    QLabel* checkBoxText(int phase) const { return boxTexts_[static_cast<std::size_t>(phase - 1)]; }
    PhaseCheckBox* checkBox(int phase) const { return boxes_[static_cast<std::size_t>(phase - 1)]; }
    const std::string& voltageMode() const { return voltageMode_; }
    const std::string& modeLetter() const { return modeLetter_; }

    // The picture a right click offers to save, under its caption, and its offered name.
    QImage image();
    bool savesImage() const override { return true; }
    void saveImage() override;
    QString imageName() const;

  protected:
    void emptyNoteChanged() override;
    void refresh() override;
    void restyleStale() override;

  private:
    void redraw();
    void restyleLegend();
    void offerImage(QPoint at);
    std::string modeWord() const;

    const Phases& phases_;
    std::string modeLetter_;
    std::string voltageMode_ = "V";
    bool disposed_ = false;
    QLabel* modeLine_;
    QWidget* accordingRow_;
    QButtonGroup* voltageChoices_;
    FresnelDiagram* diagram_;
    QWidget* legend_;
    DiagramBesideLegend* picture_;
    QLabel* emptyNote_;
    std::array<SteadyLabel*, 3> legendLines_{};
    std::array<SteadyLabel*, 3> boxTexts_{};
    std::array<PhaseCheckBox*, 3> boxes_{};
};

}  // namespace kelvaro::ui
