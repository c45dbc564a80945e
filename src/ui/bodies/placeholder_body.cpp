/*
 * Shows the given title centred in grey as the body's whole content, and keeps the given kind for
 * kind() to report.
 */
#include "bodies/placeholder_body.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro::ui {

PlaceholderBody::PlaceholderBody(BodyKind kind, const QString& title, QWidget* parent)
    : Body(parent), kind_(kind) {
    auto* label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: #9E9E9E; font-size: 20px;");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

}  // namespace kelvaro::ui
