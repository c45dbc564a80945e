// The Kelvaro Tool: reads a three-phase Kelvaro over a serial port and shows what it measures.
#include <QApplication>

#include "app_environment.h"
#include "config/app_config.h"
#include "my_home_page.h"
#include "ui_style.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::LibSerialBackend backend;
    const kelvaro::SystemClock clock;
    const kelvaro::ui::AppEnvironment environment{kelvaro::SerialportSelected::instance(), backend,
                                                  clock, kelvaro::programDirectory()};
    kelvaro::ui::MyHomePage page(environment);
    page.show();
    return app.exec();
}
