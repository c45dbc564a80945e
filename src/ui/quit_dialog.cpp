#include "quit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"
#include "ui_style.h"
#include "views/quit_texts.h"

namespace kelvaro::ui {

QuitDialog::QuitDialog(QWidget* parent, const QString& recordingNote)
    : QDialog(parent),
      yes_(new QPushButton("Yes", this)),
      no_(new QPushButton("No", this)),
      recordingNote_(new QLabel(recordingNote, this)) {
    const QString question = qtext(quitQuestion);
    setWindowTitle(question);
    setModal(true);
    auto* title = new QLabel(question, this);
    QFont font = title->font();
    font.setPixelSize(20);
    title->setFont(font);
    recordingNote_->setTextFormat(Qt::PlainText);
    recordingNote_->setWordWrap(true);
    recordingNote_->setMinimumWidth(440);  // a few long lines rather than many short ones
    recordingNote_->setVisible(!recordingNote.isEmpty());

    makeOrange(*yes_);
    makeOrange(*no_);
    // Return as the dialog opens keeps the window, and whatever it records, going.
    no_->setDefault(true);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes_);
    buttons->addSpacing(8);
    buttons->addWidget(no_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(title);
    layout->addWidget(recordingNote_);
    layout->addSpacing(24);
    layout->addLayout(buttons);
}

// The focus starts on the default button, so that its mark and Return's answer are one.
void QuitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    no_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace kelvaro::ui
