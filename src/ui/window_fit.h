// The window's frame, title bar included, on the available area of its screen: the client area
// alone fitted to it leaves the bottom of the window below the screen's edge under a window
// manager. The frame is known only once the window is shown: before, an estimate serves; once
// the window manager has framed it, the window is fitted again with the frame it has.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace kelvaro::ui {

// A window manager's frame as the tool reckons it before it knows it: a title bar and thin
// borders, as wide as the usual ones or wider, so that the first show is already on screen.
inline constexpr QMargins estimatedFrame{8, 32, 8, 8};

// The frame's place and the client's size for a window of the client size wanted and the frame
// given, on the available area: no larger than the area, and wholly on it. The client may be
// smaller than the smallest wanted when the screen holds no more.
struct FittedWindow {
    QRect frame;
    QSize client;
};
FittedWindow fitWindow(const QRect& frame, const QSize& wanted, const QMargins& margins,
                       const QRect& available);

class WindowFit : public QObject {
    Q_OBJECT
  public:
    // Fits the window, then again as its frame becomes known or changes.
    WindowFit(QWidget& window, QSize smallest);
    // Fits the window's present size (a size restored, the default one).
    void fit();
    // The frame the last fit reckoned with.
    QMargins margins() const { return margins_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Fits the size last wanted with the frame now known.
    void refit();
    QMargins knownFrame() const;

    QWidget& window_;
    QSize smallest_;
    QSize wanted_;
    QMargins margins_ = estimatedFrame;
    bool fitting_ = false;
};

}  // namespace kelvaro::ui
