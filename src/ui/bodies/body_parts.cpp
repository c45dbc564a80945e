/*
 * Builds the labels and the phase list with one look for the screens, then stacks them over a
 * scrolled content; each widget belongs to the Qt parent it is given.
 */
#include "bodies/body_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "qt_text.h"

namespace kelvaro::ui {

QLabel* modeLineLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(18);
    label->setFont(font);
    return label;
}

QComboBox* phaseListBox(std::span<const std::string_view> choices, QWidget* parent) {
    auto* list = new QComboBox(parent);
    // Set before the items: without a placeholder, the first item added to an empty list would
    // become the current one.
    list->setPlaceholderText("Choose a Phase");
    list->setMinimumSize(220, 34);
    for (std::string_view choice : choices) {
        list->addItem(qtext(choice));
    }
    return list;
}

void showChosenPhase(QComboBox& phaseList, const QString& phase) {
    if (phaseList.currentText() != phase) {
        // A phase not in the list gives -1, which unselects and brings the placeholder back. The
        // change emits currentIndexChanged but not activated, which is kept for the user's own
        // choice.
        phaseList.setCurrentIndex(phaseList.findText(phase));
    }
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

QLabel* emptyNoteLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(18);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setObjectName("emptyNote");
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, QColor(0x61, 0x61, 0x61));
    label->setPalette(colors);
    return label;
}

// The screen must not have a layout yet, or the new one is not installed. The scroll area takes
// ownership of the content and fits it to its width; with the only stretch, it gets the height
// left over.
QScrollArea* layOutUnderHeader(QWidget& screen, QLabel* modeLine, QComboBox* phaseList,
                               QWidget* content) {
    auto* scroll = new QScrollArea(&screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(&screen);
    layout->setContentsMargins(24, 16, 24, 8);
    layout->addWidget(modeLine);
    layout->addSpacing(8);
    layout->addWidget(phaseList, 0, Qt::AlignLeft);
    layout->addWidget(scroll, 1);
    return scroll;
}

}  // namespace kelvaro::ui
