// The Connection screen: choose the serial port, open it ("Connect"), enumerate the ports again
// ("Rescan"), and set the acquisition period in whole seconds.
#pragma once

#include <optional>

#include "app_environment.h"
#include "bodies/body.h"
#include "views/connection_controller.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro::ui {

class Connection : public Body {
    Q_OBJECT
  public:
    explicit Connection(const AppEnvironment& environment, QWidget* parent = nullptr);
    ~Connection() override;
    BodyKind kind() const override { return BodyKind::connection; }
    void aboutToLeave() override;

    QComboBox* portList() const { return portList_; }
    QPushButton* connectButton() const { return connectButton_; }
    QPushButton* disconnectButton() const { return disconnectButton_; }
    QComboBox* speedList() const { return speedList_; }
    QPushButton* rescanButton() const { return rescanButton_; }
    QLineEdit* periodField() const { return periodField_; }
    QLabel* errorLine() const { return errorLine_; }

  signals:
    // The acquisition period took a new value.
    void periodChanged();
    // A port may have been opened or closed: whoever waits on its descriptor looks again.
    void portChanged();

  private:
    void createController();
    void readJson();
    QString configPath() const;
    QString speedShown() const;
    void choosePort(int index);
    void connectToPort();
    void disconnectPort();
    void chooseSpeed();
    void rescan();
    void enterPeriod();
    void showError(const QString& text);
    void redraw();

    const AppEnvironment& environment_;
    std::optional<ConnectionController> controller_;
    QComboBox* portList_;
    QComboBox* speedList_;
    QPushButton* connectButton_;
    QPushButton* disconnectButton_;
    QPushButton* rescanButton_;
    QLabel* errorLine_;
    QLineEdit* periodField_;
    QString configProblem_;
};

}  // namespace kelvaro::ui
