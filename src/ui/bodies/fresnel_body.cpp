#include "bodies/fresnel_body.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bodies/body_parts.h"
#include "bodies/fresnel_painter.h"
#include "bodies/steady_label.h"
#include "image_save.h"
#include "qt_text.h"
#include "ui_style.h"
#include "views/data_phase.h"
#include "views/fresnel_diagram.h"
#include "views/image_captions.h"

namespace kelvaro::ui {

namespace {

// Assigned from a string, not a literal: GCC 12 at -O2 sees a false overlap in the literal's
// inlined copy (-Wrestrict).
const std::string phaseVoltages = "V";

SteadyLabel* plainLabel(QWidget* parent) {
    auto* label = new SteadyLabel(parent);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

constexpr int swatchSide = 14;

// The colour of a phase's phasors, as a small square before its legend line.
QLabel* swatch(int phase, QWidget* parent) {
    QPixmap square(swatchSide, swatchSide);
    square.fill(QColor::fromRgba(phaseColour(phase)));
    auto* label = new QLabel(parent);
    label->setPixmap(square);
    return label;
}

// The diagram and, to its right, which colour is which phase: a picture read away from the
// window has no legend beside it.
QPixmap diagramWithColourKey(const QPixmap& diagram, const std::array<bool, 3>& drawn,
                             const QColor& ground, QFont font) {
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    constexpr int gap = 16;
    const int keyWidth = gap + swatchSide + 8 + metrics.horizontalAdvance("Phase 3") + gap;
    const qreal ratio = diagram.devicePixelRatio();
    const QSize logical = (QSizeF(diagram.size()) / ratio).toSize();
    QPixmap picture(QSize(logical.width() + keyWidth, logical.height()) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, diagram);
    painter.setFont(font);
    int top = 0;
    for (int phase = 1; phase <= 3; ++phase) {
        if (!drawn[static_cast<std::size_t>(phase - 1)]) {
            continue;
        }
        const int x = logical.width() + gap;
        const int y = top + (metrics.height() - swatchSide) / 2;
        painter.fillRect(x, y, swatchSide, swatchSide, QColor::fromRgba(phaseColour(phase)));
        painter.setPen(Qt::black);
        painter.drawText(x + swatchSide + 8, top + metrics.ascent(),
                         QString("Phase %1").arg(phase));
        top += metrics.lineSpacing() + 4;
    }
    return picture;
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

}  // namespace

// The diagram, as large a square as the room allows, and the legend to its right, both at the
// top left.
class DiagramBesideLegend : public QWidget {
  public:
    DiagramBesideLegend(FresnelDiagram* diagram, QWidget* legend, QWidget* parent)
        : QWidget(parent), diagram_(diagram), legend_(legend) {
        diagram->setParent(this);
        legend->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return sizeFor(static_cast<int>(diagramSize)); }
    QSize minimumSizeHint() const override { return sizeFor(FresnelDiagram::smallestSide); }

    // Called when the legend may have changed its width: laid out again only if it did.
    void fitLegend() {
        if (legendWidth() != fittedLegendWidth_) {
            fit();
        } else {
            legend_->layout()->activate();
        }
    }

    void fit() {
        fittedLegendWidth_ = legendWidth();
        const int side =
            std::max(FresnelDiagram::smallestSide,
                     std::min(height() - FresnelDiagram::labelHeight,
                              width() - FresnelDiagram::labelWidth - gap - legendWidth()));
        diagram_->setSide(side);
        diagram_->move(0, 0);
        const QSize legend = legend_->sizeHint();
        legend_->setGeometry(diagram_->width() + gap, 0, legend.width(),
                             std::max(legend.height(), diagram_->height()));
        // The legend's lines take their new widths at once: laid out only later, the first
        // paint showed them cut to their width before the values came.
        legend_->layout()->activate();
    }

  protected:
    void resizeEvent(QResizeEvent*) override { fit(); }

  private:
    static constexpr int gap = 0;  // the legend keeps its own margin
    int legendWidth() const { return legend_->isHidden() ? 0 : legend_->sizeHint().width(); }
    QSize sizeFor(int side) const {
        return {side + FresnelDiagram::labelWidth + gap + legendWidth(),
                side + FresnelDiagram::labelHeight};
    }

    FresnelDiagram* diagram_;
    QWidget* legend_;
    int fittedLegendWidth_ = -1;
};

Fresnelbody::Fresnelbody(const Phases& phases, QWidget* parent)
    : Body(parent),
      phases_(phases),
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
    for (int phase = 1; phase <= 3; ++phase) {
        auto* row = new QHBoxLayout;
        SteadyLabel*& line = legendLines_[static_cast<std::size_t>(phase - 1)];
        line = plainLabel(legend_);
        row->addWidget(swatch(phase, legend_));
        row->addWidget(line);
        row->addStretch();
        legend->addLayout(row);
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

    picture_ = new DiagramBesideLegend(diagram_, legend_, this);
    connect(diagram_, &FresnelDiagram::imageMenuAsked, this, &Fresnelbody::offerImage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 8);
    layout->addWidget(modeLine_);
    layout->addSpacing(8);
    layout->addWidget(accordingRow_);
    layout->addSpacing(8);
    layout->addWidget(picture_, 1);
    emptyNote_ = emptyNoteLabel(this);
    emptyNote_->setText(emptyNote());
    layout->addWidget(emptyNote_, 1);

    refreshEverySecond();
    // Drawn at once from what is known, not a second later: a delta device shows in delta.
    tick();
}

Fresnelbody::~Fresnelbody() {
    disposed_ = true;
}

void Fresnelbody::refresh() {
    if (disposed_) {
        return;
    }
    if (!phases_.phase1.empty()) {
        modeLetter_ = phases_.phase1.back().mode;
    }
    // Outside delta wiring the line voltages are not offered: the diagram and the legend go
    // back to the phase voltages rather than stay on a choice the user can no longer change.
    if (modeLetter_ != "D") {
        voltageMode_ = phaseVoltages;
    }
    redraw();
}

// Every tick and action composes the screen again from the history, the choice and the flags.
void Fresnelbody::redraw() {
    const bool data = !phases_.phase1.empty();
    setTextIfChanged(modeLine_, "<b>Mode : </b>" + qtext(modeWord()).toHtmlEscaped());
    accordingRow_->setVisible(data && modeLetter_ == "D");
    for (QAbstractButton* button : voltageChoices_->buttons()) {
        if (button->text().toStdString() == voltageMode_ && !button->isChecked()) {
            button->setChecked(true);
        }
    }
    const FresnelShowFlags& flags = FresnelShowFlags::instance();
    diagram_->setChoices(voltageMode_, flags);
    legend_->setVisible(data);
    picture_->setVisible(data);
    emptyNote_->setVisible(!data);
    if (!data) {
        return;
    }
    const auto lines = fresnelLegendLines(phases_, voltageMode_);
    const bool shown[] = {flags.showPhase1, flags.showPhase2, flags.showPhase3};
    for (std::size_t i = 0; i < 3; ++i) {
        legendLines_[i]->showText(qtext(lines[i]));
        boxTexts_[i]->showText(qtext(checkBoxRowText(voltageMode_, std::to_string(i + 1))));
        boxes_[i]->setChecked(shown[i]);
    }
    restyleLegend();
    picture_->fitLegend();
}

QImage Fresnelbody::image() {
    std::vector<std::string> legend;
    if (!phases_.phase1.empty()) {
        const auto lines = fresnelLegendLines(phases_, voltageMode_);
        legend.assign(lines.begin(), lines.end());
    }
    // The key names the phases drawn: neither one hidden nor one the wiring does not have.
    const FresnelShowFlags& flags = FresnelShowFlags::instance();
    const std::array<bool, 3> drawn = {flags.showPhase1,
                                       flags.showPhase2 && !phaseAbsent(phases_, 2),
                                       flags.showPhase3 && !phaseAbsent(phases_, 3)};
    return captionedPicture(
        diagramWithColourKey(diagram_->grab(), drawn, palette().window().color(), font()), *this,
        fresnelImageCaption(modeWord(), legend, newestReading()));
}

// The wiring of the newest record, read at each use; empty before any.
std::string Fresnelbody::modeWord() const {
    return modeName(phases_, phases_.phase1.empty() ? "" : phases_.phase1.back().mode);
}

QString Fresnelbody::imageName() const {
    return qtext(imageFileName({"Fresnel"}, newestReading()));
}

void Fresnelbody::offerImage(QPoint at) {
    QMenu menu(this);
    menu.addAction("Save image…", this, [this] { askAndSaveImage(*this, image(), imageName()); });
    menu.exec(at);
}

void Fresnelbody::emptyNoteChanged() {
    emptyNote_->setText(emptyNote());
}

void Fresnelbody::restyleStale() {
    restyleLegend();
}

// Values that are not live, and the line of a phase the wiring does not have, are greyed.
void Fresnelbody::restyleLegend() {
    for (int phase = 1; phase <= 3; ++phase) {
        QLabel* line = legendLine(phase);
        const QColor colour =
            stale() || phaseAbsent(phases_, phase) ? staleColor : QColor(Qt::black);
        if (line->palette().color(QPalette::WindowText) != colour) {
            QPalette colors = line->palette();
            colors.setColor(QPalette::WindowText, colour);
            line->setPalette(colors);
        }
    }
}

void Fresnelbody::saveImage() {
    askAndSaveImage(*this, image(), imageName());
}

}  // namespace kelvaro::ui
