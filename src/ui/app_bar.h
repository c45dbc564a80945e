// The bar at the top of the window: the drawer button and the title.
#pragma once

#include <QWidget>

class QToolButton;

namespace kelvaro::ui {

class AppBar : public QWidget {
    Q_OBJECT
  public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);
    QToolButton* drawerButton() const { return drawerButton_; }

  signals:
    void drawerRequested();

  private:
    QToolButton* drawerButton_;
};

}  // namespace kelvaro::ui
