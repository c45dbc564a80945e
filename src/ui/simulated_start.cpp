#include "simulated_start.h"

#include <QPushButton>
#include <QTimer>

#include "bodies/connection.h"
#include "my_home_page.h"

namespace kelvaro::ui {

void connectToSimulated(MyHomePage& page) {
    page.chooseEntry(BodyKind::connection);
    auto* connection = qobject_cast<Connection*>(page.currentBody());
    // After the screen has read the configuration, which it does as its own event.
    QTimer::singleShot(0, connection, [&page, connection] {
        connection->connectButton()->click();
        if (connection->disconnectButton()->isVisibleTo(connection)) {
            page.chooseEntry(BodyKind::data);
        }
    });
}

}  // namespace kelvaro::ui
