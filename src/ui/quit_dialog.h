// The quit confirmation: "Yes" accepts, "No" and a dismissed dialog reject. "No" is the default
// button, the one Return presses as the dialog opens; a recording that runs is said above them.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelvaro::ui {

class QuitDialog : public QDialog {
    Q_OBJECT
  public:
    // recordingNote: what quitting does to the recording that runs; empty when none runs.
    explicit QuitDialog(QWidget* parent, const QString& recordingNote = {});
    QPushButton* yesButton() const { return yes_; }
    QPushButton* noButton() const { return no_; }
    QLabel* recordingNote() const { return recordingNote_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QPushButton* yes_;
    QPushButton* no_;
    QLabel* recordingNote_;
};

}  // namespace kelvaro::ui
