// Saving a picture of a chart or of the diagram as a PNG image: users put them into their test
// reports, so each carries a caption that says what it shows and when.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kelvaro::ui {

// The ground left round the picture, and around the caption.
inline constexpr int pictureMargin = 12;

// What the widget shows, under its caption lines, on the window's ground with a margin all
// round.
QImage captionedPicture(QWidget& widget, const std::vector<std::string>& caption);
// The same for a picture already drawn, on the widget's ground and in its font.
QImage captionedPicture(const QPixmap& picture, const QWidget& widget,
                        const std::vector<std::string>& caption);

// Saves the image; the error text when it could not.
std::optional<QString> saveImage(const QImage& image, const QString& path);

// The folder the save dialog opens in: Pictures (home without one), then wherever the user
// saved last.
QString imageFolder();

// Asks where to save under the offered name, saves, and says where it went, or why it could not.
void askAndSaveImage(QWidget& parent, const QImage& image, const QString& fileName);

}  // namespace kelvaro::ui
