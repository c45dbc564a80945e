// The bar at the top of the window: the drawer button, the title, and on the right what the
// connection is doing.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace kelvaro::ui {

class AppBar : public QWidget {
    Q_OBJECT
  public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);
    QToolButton* drawerButton() const { return drawerButton_; }
    QLabel* statusLine() const { return status_; }
    QToolButton* pauseButton() const { return pauseButton_; }
    // The button of the window's pause action, left of the status.
    void showPauseAction(QAction* pause);
    // The detail (the newest malformed frame) is the status line's tooltip.
    void showStatus(const QString& text, const QString& detail = {});

  signals:
    void drawerRequested();

  private:
    QToolButton* drawerButton_;
    QLabel* status_;
    QToolButton* pauseButton_;
};

}  // namespace kelvaro::ui
