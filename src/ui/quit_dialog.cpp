/*
 * Builds a modal yes-or-no box from two buttons wired to QDialog's own accept and reject, so the
 * caller learns the answer from the dialog's result or signals.
 */
#include "quit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui_style.h"

namespace kelvaro::ui {

QuitDialog::QuitDialog(QWidget* parent)
    : QDialog(parent), yes_(new QPushButton("Yes", this)), no_(new QPushButton("No", this)) {
    const QString question = "Do you really want to quit?";
    setWindowTitle(question);
    setModal(true);
    auto* title = new QLabel(question, this);
    QFont font = title->font();
    font.setPixelSize(20);
    title->setFont(font);

    makeOrange(*yes_);
    makeOrange(*no_);
    // Enter presses No as long as no other button has the focus.
    no_->setDefault(true);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes_);
    buttons->addSpacing(8);
    buttons->addWidget(no_);
    // Given the dialog as parent, this layout is installed on it and owned by it; addLayout below
    // hands over the row of buttons too.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(title);
    layout->addSpacing(24);
    layout->addLayout(buttons);
}

}  // namespace kelvaro::ui
