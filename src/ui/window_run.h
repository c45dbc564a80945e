// A run of the window, as the tool makes it: the offer of a trace that an earlier run left
// unsaved, this run's journal, the window, and the removal of the journal at a normal end.
#pragma once

#include <QApplication>

#include <filesystem>
#include <functional>
#include <optional>

#include "app_environment.h"

namespace kelvaro::ui {

class MyHomePage;

// How often the settings are compared with those written, and written when they differ.
inline constexpr int settingsWatchMs = 2000;

// Whether what the user changes (the port, the speed, the screen, the window's place) is
// written for the next start: a run on the simulated device leaves the settings as they were.
// Only a run that writes them, and opens no recording, connects at once to the port used last
// time.
enum class SettingsWritten { yes, no };

// Returns the application's exit code. started is called once the window shows; then the
// recording to open, if one is given (or a journal left by an earlier run that the user chose to
// open).
int runWindow(QApplication& app, const AppEnvironment& environment,
              const std::function<void(MyHomePage&)>& started = {},
              SettingsWritten settingsWritten = SettingsWritten::yes,
              std::optional<std::filesystem::path> recording = std::nullopt);

}  // namespace kelvaro::ui
