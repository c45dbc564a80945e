#include "bodies/fresnel_body.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "bodies/body_parts.h"
#include "bodies/fresnel_painter.h"
#include "qt_text.h"
#include "ui_style.h"
#include "views/data_phase.h"
#include "views/fresnel_diagram.h"

namespace kelvaro::ui {

namespace {

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

}  // namespace

Fresnelbody::Fresnelbody(const Phases& phases, QWidget* parent)
    : Body(parent),
      phases_(phases),
      timer_(new QTimer(this)),
      modeLine_(modeLineLabel(this)),
      accordingRow_(new QWidget(this)),
      voltageChoices_(new QButtonGroup(this)),
      diagram_(new FresnelDiagram(phases, this)),
      legend_(new QWidget(this)) {
    auto* according = new QHBoxLayout(accordingRow_);
    according->setContentsMargins(0, 0, 0, 0);
    according->addWidget(boldLabel("According to : ", accordingRow_));
    for (const char* entry : {"V", "U"}) {
        auto* button = new QRadioButton(entry, accordingRow_);
        voltageChoices_->addButton(button);
        according->addWidget(button);
    }
    according->addStretch();
    connect(voltageChoices_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        voltageMode_ = button->text().toStdString();
        redraw();
    });

    auto* legend = new QVBoxLayout(legend_);
    legend->setContentsMargins(24, 0, 0, 0);
    legend->addWidget(boldLabel("Legend : ", legend_));
    for (auto& line : legendLines_) {
        line = plainLabel(legend_);
        legend->addWidget(line);
    }
    for (int phase = 1; phase <= 3; ++phase) {
        auto* row = new QHBoxLayout;
        const auto i = static_cast<std::size_t>(phase - 1);
        boxTexts_[i] = plainLabel(legend_);
        boxes_[i] = new PhaseCheckBox(legend_);
        row->addWidget(boxTexts_[i]);
        row->addWidget(boxes_[i]);
        row->addStretch();
        legend->addLayout(row);
        connect(boxes_[i], &PhaseCheckBox::toggled, this, [this, phase] {
            FresnelShowFlags::instance().toggle(std::to_string(phase));
            redraw();
        });
    }
    legend->addStretch();

    auto* picture = new QHBoxLayout;
    picture->addWidget(diagram_, 0, Qt::AlignTop);
    picture->addWidget(legend_, 0, Qt::AlignTop);
    picture->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 8);
    layout->addWidget(modeLine_);
    layout->addSpacing(8);
    layout->addWidget(accordingRow_);
    layout->addSpacing(8);
    layout->addLayout(picture);
    layout->addStretch();

    connect(timer_, &QTimer::timeout, this, &Fresnelbody::tick);
    timer_->start(refreshMs);
    redraw();
}

Fresnelbody::~Fresnelbody() {
    disposed_ = true;
    timer_->stop();
}

void Fresnelbody::tick() {
    if (disposed_) {
        return;
    }
    if (!phases_.phase1.empty()) {
        modeLetter_ = phases_.phase1.back().mode;
    }
    redraw();
}

// Every tick and action composes the screen again from the history, the choice and the flags.
void Fresnelbody::redraw() {
    const bool data = !phases_.phase1.empty();
    setTextIfChanged(
        modeLine_,
        "<b>Mode : </b>" +
            qtext(modeName(phases_, data ? phases_.phase1.back().mode : "")).toHtmlEscaped());
    accordingRow_->setVisible(data && modeLetter_ == "D");
    for (QAbstractButton* button : voltageChoices_->buttons()) {
        if (button->text().toStdString() == voltageMode_ && !button->isChecked()) {
            button->setChecked(true);
        }
    }
    const FresnelShowFlags& flags = FresnelShowFlags::instance();
    diagram_->setChoices(voltageMode_, flags);
    legend_->setVisible(data);
    if (!data) {
        return;
    }
    const auto lines = fresnelLegendLines(phases_, voltageMode_);
    const bool shown[] = {flags.showPhase1, flags.showPhase2, flags.showPhase3};
    for (std::size_t i = 0; i < 3; ++i) {
        setTextIfChanged(legendLines_[i], qtext(lines[i]));
        setTextIfChanged(boxTexts_[i], qtext(checkBoxRowText(voltageMode_, std::to_string(i + 1))));
        boxes_[i]->setChecked(shown[i]);
    }
}

void Fresnelbody::showStale(bool stale) {
    if (stale == stale_) {
        return;
    }
    stale_ = stale;
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, stale ? staleColor : QColor(Qt::black));
    for (QLabel* line : legendLines_) {
        line->setPalette(colors);
    }
}

}  // namespace kelvaro::ui
