// A scroll bar of flat colours, for a view that moves every second. The toolkit's shaded bar is
// painted in gradients, which its painter hands in pieces to other threads and waits for; a bar
// dressed by a style sheet is painted through the style sheet's rules, which cost more than the
// lines it scrolls. This one keeps its sheet for the toolkit's handling of the pointer, and
// places (no arrows, a handle of at least 24 px) and fills its two rectangles itself, as the
// sheet's style would.
#pragma once

#include <QColor>
#include <QScrollBar>

#include <optional>

namespace kelvaro::ui {

class FlatScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    static inline const QColor track = QColor(0xF0, 0xF0, 0xF0);
    static inline const QColor handle = QColor(0xBD, 0xBD, 0xBD);
    static inline const QColor handleHeld = QColor(0x9E, 0x9E, 0x9E);  // hovered or dragged
    static constexpr int shortestHandle = 24;                          // px

    explicit FlatScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    // The sheet, for a bar painted by the style: the colours and sizes this one paints.
    static QString styleSheet();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

  private:
    // What the bar shows: where its handle is, and whether it is held.
    struct Look {
        QRect handle;
        bool held = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    QRect handleRect() const;

    std::optional<QPoint> pointer_;
    std::optional<Look> painted_;  // none until painted
};

}  // namespace kelvaro::ui
