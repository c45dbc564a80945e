// Saving what a widget shows as a PNG image, offered on a right click: users put the charts and
// the diagram into their test reports.
#pragma once

#include <QString>

#include <optional>

class QContextMenuEvent;
class QWidget;

namespace kelvaro::ui {

// Saves the widget's picture; the error text when it could not.
std::optional<QString> saveImage(QWidget& widget, const QString& path);

// The context menu with "Save image…": a file dialog opening in the Pictures folder, and a
// message box that says why when the save fails.
void offerImageSave(QWidget& widget, const QContextMenuEvent& event, const QString& fileName);

}  // namespace kelvaro::ui
