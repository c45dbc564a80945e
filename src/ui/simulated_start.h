// How "kelvaro-tool --simulated" starts: on the Connection screen, connected to the simulated
// port, which is the only one listed, then on the Data screen.
#pragma once

namespace kelvaro::ui {

class MyHomePage;

// A failure to connect stays said on the Connection screen.
void connectToSimulated(MyHomePage& page);

}  // namespace kelvaro::ui
