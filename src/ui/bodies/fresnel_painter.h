// The Fresnel diagram's surface: a square (500 by 500 logical pixels at the window's default
// size) with a black frame, and the phasors of the newest records drawn one logical pixel wide
// with their labels. The geometry scales with the square; the labels keep their size. A right click
// asks the screen for its image menu.
#pragma once

#include <QWidget>

#include <map>

#include <optional>
#include <string>

#include "classes/phases.h"
#include "prepared_text.h"
#include "views/fresnel_diagram.h"

namespace kelvaro::ui {

class FresnelDiagram : public QWidget {
    Q_OBJECT
  public:
    static constexpr int labelWidth = 50;
    static constexpr int labelPixelSize = 20;
    // The room past the frame's bottom line, for a label moved below it.
    static constexpr int labelHeight = 30;
    static constexpr int smallestSide = 300;

    FresnelDiagram(const Phases& phases, QWidget* parent = nullptr);

    // The side of the square; the surface keeps room past it for the labels near its edges.
    void setSide(int side);
    int side() const { return side_; }

    // What to draw from now on; repaints.
    void setChoices(const std::string& voltageMode, const FresnelShowFlags& flags);

    // Paints the diagram on any device, at the side set.
    void paintDiagram(QPainter& painter) const;

  signals:
    void imageMenuAsked(QPoint globalPosition);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    struct Label {
        QFont font;
        QSize size;
        PreparedText text;
    };

    void paintLabel(QPainter& painter, const QString& label, QPointF corner) const;

    const Phases& phases_;
    int side_ = 0;
    std::string voltageMode_ = "V";
    FresnelShowFlags flags_;
    mutable std::map<QString, Label> labels_;
};

// A check box filled orange with a white check mark; black while pressed, hovered or reached
// by the keyboard.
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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool checked_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

}  // namespace kelvaro::ui
