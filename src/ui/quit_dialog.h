// The quit confirmation: "Yes" accepts, "No" and a dismissed dialog reject.
#pragma once

#include <QDialog>

class QPushButton;

namespace kelvaro::ui {

class QuitDialog : public QDialog {
    Q_OBJECT
  public:
    explicit QuitDialog(QWidget* parent);
    QPushButton* yesButton() const { return yes_; }
    QPushButton* noButton() const { return no_; }

  private:
    QPushButton* yes_;
    QPushButton* no_;
};

}  // namespace kelvaro::ui
