/*
 * Gathers the facts of this run into one text, shows it in a message box and copies it to the
 * clipboard on request. The text is built once, at construction, so an open box keeps the facts of
 * that moment.
 */
#include "about_box.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include "config/app_config.h"
#include "serial/serial_library.h"
#include "text/utf8_path.h"
#include "views/about_text.h"

namespace kelvaro::ui {

QString aboutTextOf(const AppEnvironment& environment) {
    AboutFacts facts;
    facts.qtVersion = qVersion();
    try {
        facts.serialLibrary = SerialLibrary::shared()->loadedFile();
        // Set only once loadedFile() has returned: on failure serialLibrary holds the error's
        // words instead of a file.
        facts.serialLibraryFound = true;
    } catch (const std::exception& e) {
        facts.serialLibrary = e.what();
    }
    facts.configFile = utf8Of(environment.configFile);
    try {
        // A failure to read, parse or find the speed becomes the speed's text, so the box still
        // opens.
        facts.configSpeed =
            std::to_string(baudRate(configObject(readTextFile(environment.configFile)))) + " baud";
    } catch (const std::exception& e) {
        facts.configSpeed = e.what();
    }
    return QString::fromStdString(aboutText(facts));
}

AboutBox::AboutBox(const AppEnvironment& environment, QWidget* parent)
    : QMessageBox(QMessageBox::Information, "About", aboutTextOf(environment), QMessageBox::Close,
                  parent),
      copy_(addButton("Copy", QMessageBox::ActionRole)) {
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Copying leaves the box open: the user may want to read on.
    copy_->disconnect();
    connect(copy_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(text()); });
}

}  // namespace kelvaro::ui
