// The drawer: a panel over the body with the logo on an orange header and the five entries.
// A click beside it, or Escape, closes it; the entry of the screen shown is marked.
#pragma once

#include <QWidget>

#include <array>

#include "views/drawer_entries.h"

class QPushButton;

namespace kelvaro::ui {

class Drawer : public QWidget {
    Q_OBJECT
  public:
    // Covers its parent; the panel takes the left side.
    Drawer(const QString& logoPath, QWidget* parent);

    // Opens with the entry of the screen shown marked.
    void open(BodyKind shown);
    void close();
    QPushButton* entryButton(BodyKind kind) const;
    QPushButton* aboutButton() const { return about_; }

  signals:
    void entryChosen(BodyKind kind);
    void aboutAsked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* panel_;
    std::array<QPushButton*, drawerEntries.size()> entries_{};
    QPushButton* about_ = nullptr;
};

}  // namespace kelvaro::ui
