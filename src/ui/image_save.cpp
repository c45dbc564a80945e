/*
 * Draws a picture and its caption lines on one image, then encodes that image as PNG and writes it
 * where the user chooses. A caller makes the image first with captionedPicture and hands it to
 * askAndSaveImage, which asks for the path, saves through saveImage and tells the user the
 * outcome. The folder of the last successful save is shared for the whole run and decides where
 * the next dialog opens.
 */
#include "image_save.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QWidget>

#include "files/whole_save.h"
#include "qt_text.h"
#include "views/image_captions.h"

namespace kelvaro::ui {

namespace {

// Where the user saved last in this run; none yet sends the dialog to Pictures.
std::optional<QString>& lastFolder() {
    static std::optional<QString> folder;
    return folder;
}

}  // namespace

QImage captionedPicture(QWidget& widget, const std::vector<std::string>& caption) {
    return captionedPicture(widget.grab(), widget, caption);
}

QImage captionedPicture(const QPixmap& picture, const QWidget& widget,
                        const std::vector<std::string>& caption) {
    // A pixmap's size is in device pixels, while the layout below counts in logical ones: 800 by
    // 600 at a ratio of 2 is laid out as 400 by 300.
    const qreal ratio = picture.devicePixelRatio();
    const QSize logical = (QSizeF(picture.size()) / ratio).toSize();
    QFont font = widget.font();
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    constexpr int padding = pictureMargin;
    const int lineHeight = metrics.lineSpacing();
    int width = logical.width() + 2 * padding;
    // A caption line wider than the picture widens the image, so no line is cut at the right edge.
    for (const std::string& line : caption) {
        width = std::max(width, metrics.horizontalAdvance(qtext(line)) + 2 * padding);
    }
    // Two caption lines of 17 px put the picture at 12 + 34 + 6 = 52.
    const int top = padding + static_cast<int>(caption.size()) * lineHeight + padding / 2;

    QImage image(QSize(width, top + logical.height() + padding) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that it draws in logical pixels and a high-density picture
    // keeps all its pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(widget.palette().window().color());
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // drawText takes the baseline, not the top of the line, hence the ascent.
        painter.drawText(padding, padding + static_cast<int>(i) * lineHeight + metrics.ascent(),
                         qtext(caption[i]));
    }
    painter.drawPixmap(padding, top, picture);
    return image;
}

// The picture is written beside the file chosen and put in its place whole: a full disk leaves
// the earlier file as it was.
std::optional<QString> saveImage(const QImage& image, const QString& path) {
    // Encoded in memory first, so a picture that cannot be encoded fails before the chosen file is
    // touched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QString("Could not save the image to %1: the picture cannot be encoded.").arg(path);
    }
    try {
        saveReplacing(pathOf(path), std::string_view(png.constData(), png.size()));
    } catch (const FileError& e) {
        return QString("Could not save the image to %1: %2.")
            .arg(path, QString::fromStdString(e.reason()));
    }
    return std::nullopt;
}

QString imageFolder() {
    if (lastFolder()) {
        return *lastFolder();
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

void askAndSaveImage(QWidget& parent, const QImage& image, const QString& fileName) {
    const QString path = QFileDialog::getSaveFileName(
        &parent, "Save image", imageFolder() + "/" + fileName, "PNG images (*.png)");
    if (path.isEmpty()) {
        return;
    }
    if (const auto error = saveImage(image, path)) {
        QMessageBox::warning(&parent, "Save image", *error);
        return;
    }
    // Reached only after a successful save: a cancelled or failed one leaves the remembered folder
    // alone.
    lastFolder() = QFileInfo(path).absolutePath();
    // Said as the window's other saves say it, without holding the window.
    auto* box = new QMessageBox(QMessageBox::Information, "Save image",
                                qtext(imageSavedText(QDir::toNativeSeparators(path).toStdString())),
                                QMessageBox::Close, &parent);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace kelvaro::ui
