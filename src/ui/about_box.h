// The "About" box: the version, the build day, the libraries' versions and the configuration
// file in use, selectable, with a button that copies them for a bug report.
#pragma once

#include <QMessageBox>

#include "app_environment.h"

namespace kelvaro::ui {

// The facts of this run: Qt's version, the serial library loaded (or why none), the
// configuration file and its speed.
QString aboutTextOf(const AppEnvironment& environment);

class AboutBox : public QMessageBox {
    Q_OBJECT
  public:
    AboutBox(const AppEnvironment& environment, QWidget* parent);
    QPushButton* copyButton() const { return copy_; }

  private:
    QPushButton* copy_;
};

}  // namespace kelvaro::ui
