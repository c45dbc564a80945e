/*
 * Builds a grid of low and high fields from a set of limits and reads the fields back into a new
 * set when the dialog is accepted. The row number ties the parts together: it indexes quantities,
 * names_, fields_ and notes_, while the column stored in quantities indexes the limits and
 * readingColumnsInfo. The constructor fills the rows and greys those a delta wiring does not
 * measure; accept parses the rows in turn and replaces limits_ only when none of them fails.
 */
#include "bodies/limits_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"
#include "store/reading.h"
#include "text/number_text.h"
#include "views/trends_charts.h"

namespace kelvaro::ui {

// The order is the dialog's, not that of the columns: row 1 edits column 3. The header repeats the
// size 7 for the fields, names and notes, so a quantity added here needs those arrays enlarged
// too.
const std::array<std::pair<std::size_t, const char*>, 7> LimitsDialog::quantities = {{
    {0, "Voltage V1–V3"},
    {3, "Line voltage U12, U13, U32"},
    {1, "Current"},
    {5, "Active power"},
    {6, "Reactive power"},
    {2, "Angle"},
    {4, "Line angle"},
}};

const char* const LimitsDialog::notMeasuredInDelta = "not measured in delta wiring";

namespace {

// The window's palette paints disabled text as black as enabled text: a greyed row says so
// itself.
constexpr const char* greyText = "color: #9E9E9E";

// The optional is tested, not its value, so a bound of zero still shows as a number. An unset one
// gives an empty field, which accept reads back as no limit.
QString boundText(const std::optional<double>& bound) {
    return bound ? qtext(numberText(*bound)) : QString();
}

// Whether a limit of that column can make an event in that wiring: the charts draw it for a phase.
bool measuredIn(char wiring, std::size_t column) {
    // One phase drawn is enough for the column to count as measured.
    for (std::size_t line = 0; line < 3; ++line) {
        if (trendsDraw(wiring, seriesIndex({line, column}))) {
            return true;
        }
    }
    return false;
}

// Only the Disabled colour changes, and the field keeps its text, which accept still reads. The
// palette is a copy, so it has to be set back on the field.
void greyField(QLineEdit& field) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9E, 0x9E, 0x9E));
    field.setPalette(palette);
    field.setEnabled(false);
}

}  // namespace

// Under 'S' no row is greyed, since greying is tried for 'D' alone.
LimitsDialog::LimitsDialog(const QuantityLimits& limits, QWidget* parent)
    : LimitsDialog(limits, 'S', parent) {}

// limits_ starts as the limits passed in, so limits() still returns those after a cancel.
LimitsDialog::LimitsDialog(const QuantityLimits& limits, char wiring, QWidget* parent)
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
        names_[row] = new QLabel(
            QString::fromUtf8(name) + " (" + qtext(readingColumnsInfo[column].unit) + ")", this);
        grid->addWidget(names_[row], line, 0);
        fields_[row] = {new QLineEdit(boundText(limits[column].low), this),
                        new QLineEdit(boundText(limits[column].high), this)};
        for (QLineEdit* field : {fields_[row].first, fields_[row].second}) {
            field->setPlaceholderText("none");
            field->setMaximumWidth(110);
        }
        grid->addWidget(fields_[row].first, line, 1);
        grid->addWidget(fields_[row].second, line, 2);
        if (wiring == 'D' && !measuredIn(wiring, column)) {
            greyRow(row, line, *grid);
        }
    }
    layout->addLayout(grid);
    error_->setStyleSheet("color: #D32F2F");
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual: OK runs the override below, which may keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Its limits stay as they were, and apply again when the device changes its wiring.
void LimitsDialog::greyRow(std::size_t row, int line, QGridLayout& grid) {
    // Needs the row's label and fields already made, as it dereferences them.
    names_[row]->setStyleSheet(greyText);
    greyField(*fields_[row].first);
    greyField(*fields_[row].second);
    notes_[row] = new QLabel(notMeasuredInDelta, this);
    notes_[row]->setStyleSheet(greyText);
    grid.addWidget(notes_[row], line, 3);
}

// Greyed rows are read like the others, which is how their limits survive an OK.
void LimitsDialog::accept() {
    QuantityLimits typed{};
    for (std::size_t row = 0; row < quantities.size(); ++row) {
        const std::size_t column = quantities[row].first;
        const QString low = fields_[row].first->text().trimmed();
        const QString high = fields_[row].second->text().trimmed();
        if (low.isEmpty() && high.isEmpty()) {
            // The entry in typed stays without bounds, so emptying both fields removes the limit.
            continue;
        }
        try {
            // The row goes through the parser of limit texts: 10 in Low and nothing in High makes
            // the column's name followed by "=10:".
            typed[column] = parseLimitText(std::string(readingColumnsInfo[column].name) + "=" +
                                           low.toStdString() + ":" + high.toStdString())
                                .second;
        } catch (const std::invalid_argument&) {
            // The first row that fails ends the reading; limits_ is untouched and the dialog stays
            // open for a correction.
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
