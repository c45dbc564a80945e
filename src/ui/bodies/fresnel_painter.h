// The Fresnel diagram's surface: 500 by 500 logical pixels, a black frame, and the phasors of
// the newest records drawn as hairlines with their labels. A right click saves it as an image.
#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "classes/phases.h"
#include "views/fresnel_diagram.h"

namespace kelvaro::ui {

class FresnelDiagram : public QWidget {
    Q_OBJECT
  public:
    FresnelDiagram(const Phases& phases, QWidget* parent = nullptr);

    // What to draw from now on; repaints.
    void setChoices(const std::string& voltageMode, const FresnelShowFlags& flags);

    // Paints the diagram on any device, whatever its size: the geometry is fixed.
    void paintDiagram(QPainter& painter) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    const Phases& phases_;
    std::string voltageMode_ = "V";
    FresnelShowFlags flags_;
};

// A check box filled orange with a white check mark; black while pressed, hovered or focused.
class PhaseCheckBox : public QWidget {
    Q_OBJECT
  public:
    explicit PhaseCheckBox(QWidget* parent = nullptr);
    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    QColor fillColour() const;

  signals:
    void toggled();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool checked_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace kelvaro::ui
