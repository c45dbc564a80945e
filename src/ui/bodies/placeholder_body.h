// The screens still to come show their name and nothing else.
#pragma once

#include "bodies/body.h"

namespace kelvaro::ui {

class PlaceholderBody : public Body {
    Q_OBJECT
  public:
    PlaceholderBody(BodyKind kind, const QString& title, QWidget* parent = nullptr);
    BodyKind kind() const override { return kind_; }

  private:
    BodyKind kind_;
};

}  // namespace kelvaro::ui
