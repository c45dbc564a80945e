// The bar at the top of the window: the drawer button, the title, and on the right what the
// connection is doing.
#pragma once

#include <QWidget>

#include "elided_label.h"

class QToolButton;

namespace kelvaro::ui {

class AppBar : public QWidget {
    Q_OBJECT
  public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);
    QToolButton* drawerButton() const { return drawerButton_; }
    ElidedLabel* statusLine() const { return status_; }
    QToolButton* pauseButton() const { return pauseButton_; }
    // The program's name live; the recording and its cursor in review.
    void setTitle(const QString& title);
    QString title() const;
    // The button of the window's pause action, left of the status.
    void showPauseAction(QAction* pause);
    // The status line elides in too little room; its tooltip holds the whole text, then the
    // detail (the newest malformed frame).
    void showStatus(const QString& text, const QString& detail = {});

  signals:
    void drawerRequested();

  private:
    QToolButton* drawerButton_;
    ElidedLabel* title_;
    ElidedLabel* status_;
    QToolButton* pauseButton_;
};

}  // namespace kelvaro::ui
