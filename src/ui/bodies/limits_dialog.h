// The limits of the Trends screen: for each quantity it draws, an optional low and high limit,
// in the quantity's unit. A limit that does not read is said in the dialog, which stays open.
#pragma once

#include <QDialog>

#include <array>
#include <optional>
#include <utility>

#include "views/limit_events.h"

class QLabel;
class QLineEdit;

namespace kelvaro::ui {

class LimitsDialog : public QDialog {
    Q_OBJECT
  public:
    LimitsDialog(const QuantityLimits& limits, QWidget* parent = nullptr);

    // The quantities offered, in the dialog's order: a column of the readings and its name.
    static const std::array<std::pair<std::size_t, const char*>, 7> quantities;

    QLineEdit* lowField(std::size_t row) const { return fields_[row].first; }
    QLineEdit* highField(std::size_t row) const { return fields_[row].second; }
    QLabel* errorLine() const { return error_; }
    // The limits typed, once accepted.
    const QuantityLimits& limits() const { return limits_; }

    void accept() override;

  private:
    std::array<std::pair<QLineEdit*, QLineEdit*>, 7> fields_{};
    QLabel* error_;
    QuantityLimits limits_;
};

}  // namespace kelvaro::ui
