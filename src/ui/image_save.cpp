#include "image_save.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

namespace kelvaro::ui {

std::optional<QString> saveImage(QWidget& widget, const QString& path) {
    if (widget.grab().save(path, "PNG")) {
        return std::nullopt;
    }
    return QString("Could not save the image to %1: the file cannot be written there.").arg(path);
}

void offerImageSave(QWidget& widget, const QContextMenuEvent& event, const QString& fileName) {
    QMenu menu(&widget);
    menu.addAction("Save image…", &widget, [&widget, fileName] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString path = QFileDialog::getSaveFileName(
            &widget, "Save image", folder + "/" + fileName, "PNG images (*.png)");
        if (path.isEmpty()) {
            return;
        }
        if (const auto error = saveImage(widget, path)) {
            QMessageBox::warning(&widget, "Save image", *error);
        }
    });
    menu.exec(event.globalPos());
}

}  // namespace kelvaro::ui
