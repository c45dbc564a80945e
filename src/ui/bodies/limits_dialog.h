// The limits of the Trends screen: for each quantity it draws, an optional low and high limit,
// in the quantity's unit. A limit that does not read is said in the dialog, which stays open.
// A quantity the device's wiring does not measure makes no event: its row is greyed and says so,
// and its limits are kept for a device in another wiring.
#pragma once

#include <QDialog>

#include <array>
#include <optional>
#include <utility>

#include "views/limit_events.h"

class QGridLayout;
class QLabel;
class QLineEdit;

namespace kelvaro::ui {

class LimitsDialog : public QDialog {
    Q_OBJECT
  public:
    LimitsDialog(const QuantityLimits& limits, QWidget* parent = nullptr);
    // wiring: the device's ('S', 'D', 'M'), whose unmeasured quantities are greyed.
    LimitsDialog(const QuantityLimits& limits, char wiring, QWidget* parent = nullptr);

    // What a greyed row says.
    static const char* const notMeasuredInDelta;

    // The quantities offered, in the dialog's order: a column of the readings and its name.
    static const std::array<std::pair<std::size_t, const char*>, 7> quantities;

    QLineEdit* lowField(std::size_t row) const { return fields_[row].first; }
    QLineEdit* highField(std::size_t row) const { return fields_[row].second; }
    QLabel* rowName(std::size_t row) const { return names_[row]; }
    // The note of a row the wiring does not measure, or nullptr.
    QLabel* rowNote(std::size_t row) const { return notes_[row]; }
    QLabel* errorLine() const { return error_; }
    // The limits typed, once accepted.
    const QuantityLimits& limits() const { return limits_; }

    void accept() override;

  private:
    void greyRow(std::size_t row, int line, QGridLayout& grid);

    std::array<std::pair<QLineEdit*, QLineEdit*>, 7> fields_{};
    std::array<QLabel*, 7> names_{};
    std::array<QLabel*, 7> notes_{};
    QLabel* error_;
    QuantityLimits limits_;
};

}  // namespace kelvaro::ui
