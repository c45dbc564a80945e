// "kelvaro-tool --simulated" connects to the device it simulates and reads it, with no device, no
// serial-port library and no setup: what it read reaches the run's journal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include "temporary_folder.h"

namespace kelvaro::test {
namespace {

// A folder that is not there yet only sets error and gives an empty walk, so the answer is false
// and a caller that polls can ask again.
bool someJournalHolds(const std::filesystem::path& folder, const std::string& text) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.path().extension() == ".ktrace" &&
            readFile(entry.path().string()).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SimulatedWindow, ReadsTheSimulatedDeviceWithNoSerialLibrary) {
    const TemporaryFolder home;
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The child inherits this environment, so it has to be set before the window starts. The path
    // lies in the test's own folder, where the test puts no library.
    setenv("LIBSERIALPORT_PATH", (home / "no-serial-library").c_str(), 1);
    ChildProcess window("kelvaro-tool", {"--simulated", "delta"}, (home / "out").string(),
                        (home / "err").string());
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(childWaitSeconds);
    bool read = false;
    // Three things end the wait: the text was found, the time ran out, or waitFor(0) reports that
    // the child has exited, which saves sitting out the full limit after an early failure.
    while (!read && std::chrono::steady_clock::now() < limit && !window.waitFor(0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The leading newline ties the match to the start of a line, so the same letters further
        // along a line do not count.
        read = someJournalHolds(home / "data", "\nT,D,");
    }
    // setenv changes the whole test process, and children started by later tests would inherit
    // this path.
    unsetenv("LIBSERIALPORT_PATH");
    EXPECT_TRUE(read) << readFile((home / "err").string());
    // Minus the signal number means the window was still running until stop ended it; an exit of
    // its own fails here.
    EXPECT_EQ(window.stop(), -SIGTERM);
}

TEST(SimulatedWindow, AnUnknownWiringIsRefusedWithTheUsage) {
    const TemporaryFolder home;
    ChildProcess window("kelvaro-tool", {"--simulated=triangle"}, (home / "out").string(),
                        (home / "err").string());
    EXPECT_EQ(window.waitFor(childWaitSeconds), std::optional<int>(2));
    // Searching backwards from position 0 can match only at the very start, so nothing may come
    // before the message, while the usage text after it is left open.
    EXPECT_EQ(
        readFile((home / "err").string())
            .rfind("kelvaro-tool: --simulated is star, delta or mono, not \"triangle\"\nusage:", 0),
        0u);
}

TEST(SimulatedWindow, OneRecordingOpensAtATime) {
    const TemporaryFolder home;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildProcess window("kelvaro-tool", {"--simulated=star", "first.csv", "second.csv"},
                        (home / "out").string(), (home / "err").string());
    EXPECT_EQ(window.waitFor(childWaitSeconds), std::optional<int>(2));
    // After what the toolkit may say of its own folders.
    EXPECT_NE(readFile((home / "err").string())
                  .find("kelvaro-tool: one recording at a time, not \"first.csv\" and "
                        "\"second.csv\"\nusage:"),
              std::string::npos)
        << readFile((home / "err").string());
}

}  // namespace
}  // namespace kelvaro::test
