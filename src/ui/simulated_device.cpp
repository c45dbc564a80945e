/*
 * Runs kelvaro-sim as a child process and points the serial layer at its port through two
 * environment variables. The constructor looks for the library and the program before it starts
 * anything, and sets the variables last, so a failed start leaves the environment unchanged.
 */
#include "simulated_device.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <iterator>

#ifdef __linux__
#include <sys/prctl.h>
#include <csignal>
#endif

#include "config/app_config.h"
#include "qt_text.h"
#include "text/utf8_path.h"

namespace kelvaro::ui {

namespace {

// Limits the wait for the port to appear, and also the time the destructor gives the simulator to
// end.
constexpr int startLimitMs = 5000;

// Installed, the library lies in the program's private folder; in a build folder, in the
// build's own.
std::filesystem::path virtualPortFolder() {
    // With the program in /usr/bin, the first folder tried is /usr/lib/kelvaro-tool and the second
    // /usr/virtual-port.
    const auto program = programDirectory();
    for (const auto& folder :
         {program.parent_path() / "lib" / "kelvaro-tool", program.parent_path() / "virtual-port"}) {
        std::error_code error;
        if (std::filesystem::exists(folder / "libserialport.so", error)) {
            return folder.lexically_normal();
        }
    }
    throw SimulatedDeviceError(
        "the virtual port library is not installed (looked in " +
        utf8Of((program.parent_path() / "lib" / "kelvaro-tool").lexically_normal()) + ")");
}

std::filesystem::path simulatorProgram() {
    const auto program = programDirectory() / "kelvaro-sim";
    std::error_code error;
    if (!std::filesystem::exists(program, error)) {
        throw SimulatedDeviceError(utf8Of(program) + " is not there");
    }
    return program;
}

}  // namespace

SimulatedDevice::SimulatedDevice(const std::string& wiring) {
    if (std::find(std::begin(wirings), std::end(wirings), wiring) == std::end(wirings)) {
        throw SimulatedDeviceError("the wiring is star, delta or mono, not \"" + wiring + "\"");
    }
    const auto library = virtualPortFolder();
    const auto program = simulatorProgram();
    if (!folder_.isValid()) {
        throw SimulatedDeviceError("cannot make a temporary folder: " +
                                   folder_.errorString().toStdString());
    }
    const QString port = folder_.filePath("port");
    portName_ = port.toStdString();
#ifdef __linux__
    // A simulator left behind by a crash would write to nobody for ever.
    simulator_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    simulator_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator_.setStandardOutputFile(QProcess::nullDevice());
    simulator_.start(qpath(program),
                     {"--pty", "--link", port, "--mode", QString::fromStdString(wiring)});
    QElapsedTimer waited;
    waited.start();
    // The simulator is taken as ready once its link exists. The short wait in the loop paces the
    // checks and lets QProcess notice an early exit without an event loop.
    while (!std::filesystem::exists(pathOf(port))) {
        if (simulator_.state() == QProcess::NotRunning || waited.elapsed() > startLimitMs) {
            // The destructor does not run when a constructor throws, so the process is ended here.
            simulator_.kill();
            simulator_.waitForFinished();
            throw SimulatedDeviceError(qpath(program).toStdString() +
                                       " did not start: " + simulator_.errorString().toStdString());
        }
        simulator_.waitForFinished(20);
    }
    qputenv("LIBSERIALPORT_PATH", qpath(library).toUtf8());
    qputenv("KELVARO_VIRTUAL_PORTS", port.toUtf8());
}

SimulatedDevice::~SimulatedDevice() {
    // The simulator is asked to end first and killed after five seconds. Waiting for it matters,
    // as the temporary folder is removed right afterwards.
    simulator_.terminate();
    if (!simulator_.waitForFinished(startLimitMs)) {
        simulator_.kill();
        simulator_.waitForFinished();
    }
}

}  // namespace kelvaro::ui
