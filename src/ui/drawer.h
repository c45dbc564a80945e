// The drawer: a panel over the body with the logo on an orange header and the five entries.
// A click beside it, or Escape, closes it; the entry of the screen shown is marked.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>

#include "views/drawer_entries.h"

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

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
    // The shortcut of each screen's action beside its entry, in the drawer's order.
    void showShortcuts(const QList<QAction*>& screens);
    // The window's commands, each with its shortcut, under the entries.
    void showCommands(const QList<QAction*>& commands);
    // The shortcut texts shown, for the entries and then the commands.
    QStringList shortcutTexts() const;

  signals:
    void entryChosen(BodyKind kind);
    void aboutAsked();

  protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* makeHeader(const QString& logoPath);
    void sizeLogo(int size);
    void placePanel();

    QWidget* panel_;
    QWidget* header_ = nullptr;
    QLabel* logo_ = nullptr;
    QPixmap logoPicture_;
    std::array<QPushButton*, drawerEntries.size()> entries_{};
    QPushButton* about_ = nullptr;
    QVBoxLayout* commands_ = nullptr;
    QList<QLabel*> shortcuts_;
    // Where the focus goes back to when the drawer closes.
    QPointer<QWidget> focusBefore_;
};

}  // namespace kelvaro::ui
