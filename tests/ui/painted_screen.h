// Screens as a user sees them, to compare what two of them paint: a screen of the window, and a
// screen made afresh on a history at the same size.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <memory>

#include "bodies/data_body.h"
#include "bodies/fresnel_body.h"
#include "bodies/graph_body.h"
#include "ui_test_environment.h"

namespace kelvaro::test {

// Once the screen has fitted itself to its room, as it does when shown (a layout may ask for
// another as it settles).
inline QImage painted(QWidget& widget) {
    settleLayout(widget);
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The Data, Graphs or Fresnel screen made on the history, at that size, painted; shown without
// taking the keys from the window.
inline QImage paintedOn(BodyKind kind, const Phases& history, QSize size) {
    std::unique_ptr<ui::Body> body;
    if (kind == BodyKind::data) {
        body = std::make_unique<ui::DataBody>(history);
    } else if (kind == BodyKind::graphs) {
        body = std::make_unique<ui::Graphbody>(history);
    } else {
        body = std::make_unique<ui::Fresnelbody>(history);
    }
    body->setFixedSize(size);
    body->setAttribute(Qt::WA_ShowWithoutActivating);
    body->show();
    return painted(*body);
}

}  // namespace kelvaro::test
