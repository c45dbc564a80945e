/*
 * Swaps a label's text while keeping its selection and a fixed size that grows with wider text.
 * showText ignores an equal text, otherwise replaces it and then calls growToText; the pointer
 * entering and leaving switches selectability, and a font change starts the width afresh.
 */
#include "bodies/steady_label.h"

#include <QEnterEvent>

#include <algorithm>

namespace kelvaro::ui {

void setTextKeepingSelection(QLabel& label, const QString& text) {
    // Read before setText, which drops the selection; the start is -1 when there is none.
    const int start = label.selectionStart();
    const auto length = static_cast<int>(label.selectedText().size());
    label.setText(text);
    if (start >= 0 && start < text.size()) {
        // Cut to the new text: 5 characters selected from 4 become 3 in a text of 7.
        label.setSelection(start, std::min(length, static_cast<int>(text.size()) - start));
    }
}

SteadyLabel::SteadyLabel(QWidget* parent) : PreparedLabel({}, parent) {
    setSelectable(false);
    growToText();
}

void SteadyLabel::showText(const QString& text) {
    if (this->text() == text) {
        return;
    }
    setTextKeepingSelection(*this, text);
    growToText();
}

// A fixed size lays out nothing when the text changes; it is made larger only when a text
// would not fit, so nothing is ever cut.
void SteadyLabel::growToText() {
    const QMargins margins = contentsMargins();
    const int width = textWidth() + margins.left() + margins.right() + 2 * margin();
    const int height = fontMetrics().height() + margins.top() + margins.bottom() + 2 * margin();
    // setFixedSize also sets the minimum, so minimumWidth() remembers the widest text so far.
    if (width > minimumWidth() || height != minimumHeight()) {
        setFixedSize(std::max(width, minimumWidth()), height);
    }
}

void SteadyLabel::enterEvent(QEnterEvent* event) {
    setSelectable(true);
    PreparedLabel::enterEvent(event);
}

void SteadyLabel::leaveEvent(QEvent* event) {
    if (!hasSelectedText()) {
        setSelectable(false);
    }
    PreparedLabel::leaveEvent(event);
}

void SteadyLabel::changeEvent(QEvent* event) {
    PreparedLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Forgets the width reached in the old font, so that a smaller font can shrink the label.
        setMinimumWidth(0);
        growToText();
    }
}

void SteadyLabel::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

}  // namespace kelvaro::ui
