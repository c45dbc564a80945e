#include "bodies/limits_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"
#include "text/number_text.h"

namespace kelvaro::ui {

const std::array<std::pair<std::size_t, const char*>, 7> LimitsDialog::quantities = {{
    {0, "Voltage V1–V3"},
    {3, "Line voltage U12, U13, U32"},
    {1, "Current"},
    {5, "Active power"},
    {6, "Reactive power"},
    {2, "Angle"},
    {4, "Line angle"},
}};

namespace {

QString boundText(const std::optional<double>& bound) {
    return bound ? qtext(numberText(*bound)) : QString();
}

}  // namespace

LimitsDialog::LimitsDialog(const QuantityLimits& limits, QWidget* parent)
    : QDialog(parent), error_(new QLabel(this)), limits_(limits) {
    setWindowTitle("Limits");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "A reading beyond a limit is an event. Leave a field empty for no limit; the sum of the "
        "phases has none.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("<b>Low</b>", this), 0, 1);
    grid->addWidget(new QLabel("<b>High</b>", this), 0, 2);
    for (std::size_t row = 0; row < quantities.size(); ++row) {
        const auto [column, name] = quantities[row];
        const int line = static_cast<int>(row) + 1;
        grid->addWidget(new QLabel(QString::fromUtf8(name) + " (" +
                                       qtext(readingColumnsInfo[column].unit) + ")",
                                   this),
                        line, 0);
        fields_[row] = {new QLineEdit(boundText(limits[column].low), this),
                        new QLineEdit(boundText(limits[column].high), this)};
        for (QLineEdit* field : {fields_[row].first, fields_[row].second}) {
            field->setPlaceholderText("none");
            field->setMaximumWidth(110);
        }
        grid->addWidget(fields_[row].first, line, 1);
        grid->addWidget(fields_[row].second, line, 2);
    }
    layout->addLayout(grid);
    error_->setStyleSheet("color: #D32F2F");
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void LimitsDialog::accept() {
    QuantityLimits typed{};
    for (std::size_t row = 0; row < quantities.size(); ++row) {
        const std::size_t column = quantities[row].first;
        const QString low = fields_[row].first->text().trimmed();
        const QString high = fields_[row].second->text().trimmed();
        if (low.isEmpty() && high.isEmpty()) {
            continue;
        }
        try {
            typed[column] = parseLimitText(std::string(readingColumnsInfo[column].name) + "=" +
                                           low.toStdString() + ":" + high.toStdString())
                                .second;
        } catch (const std::invalid_argument&) {
            error_->setText(QString::fromUtf8(quantities[row].second) +
                            ": a number in each field used, the low one below the high one.");
            error_->show();
            fields_[row].first->setFocus();
            return;
        }
    }
    limits_ = typed;
    QDialog::accept();
}

}  // namespace kelvaro::ui
