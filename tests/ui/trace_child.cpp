// The window as the tool runs it, connected at once to the port it is given: an end-to-end test
// kills it or lets it quit, and looks at what its trace journal became.
#include <QApplication>

#include <iostream>
#include <string>

#include "bodies/connection.h"
#include "config/app_config.h"
#include "my_home_page.h"
#include "text/help_option.h"
#include "ui_style.h"
#include "views/connection_controller.h"
#include "window_run.h"

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc}) || argc < 2 || argc > 4) {
        std::cout << "usage: kelvaro_trace_child PORT [FRAMES [PERIOD]]\n"
                     "  Runs the window on PORT, polling every PERIOD seconds (1 by default);\n"
                     "  quits normally after FRAMES stored frames (0: never).\n";
        return argc < 2 || argc > 4 ? 2 : 0;
    }
    QApplication app(argc, argv);
    kelvaro::ui::configureMyApp(app);
    kelvaro::LibSerialBackend backend;
    const kelvaro::SystemClock clock;
    auto& selected = kelvaro::SerialportSelected::instance();
    const kelvaro::ui::AppEnvironment environment{selected, backend, clock,
                                                  kelvaro::dataDirectory(), kelvaro::configPath()};
    kelvaro::ConnectionController controller(selected, backend);
    const std::string port = argv[1];
    const std::uint64_t quitAfter = argc >= 3 ? std::stoull(argv[2]) : 0;
    if (argc == 4) {
        selected.periodSeconds = std::stoll(argv[3]);
    }
    return kelvaro::ui::runWindow(app, environment, [&](kelvaro::ui::MyHomePage& page) {
        controller.setConfigMap(
            kelvaro::configObject(kelvaro::readTextFile(environment.configFile)));
        controller.choosePort(port);
        controller.connectToPortCom();
        QObject::connect(&page, &kelvaro::ui::MyHomePage::polled, &app, [&page, quitAfter] {
            if (quitAfter > 0 && page.acquisition().framesStored() >= quitAfter) {
                QCoreApplication::exit(0);  // quit() would ask the window, which asks the user
            }
        });
    });
}
