// A screen shown below the app bar. Choosing the kind already shown keeps the screen and its
// state; choosing another kind replaces it with a fresh one.
#pragma once

#include <QWidget>

#include "views/drawer_entries.h"

namespace kelvaro::ui {

class Body : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    virtual BodyKind kind() const = 0;
    // Whether the values shown are live; a screen of measured values marks them when not.
    virtual void showStale(bool /*stale*/) {}
};

}  // namespace kelvaro::ui
