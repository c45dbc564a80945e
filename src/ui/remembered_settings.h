// What one run leaves for the next: the port connected last, the line speed, the period, the
// screen shown, the Fresnel show flags, the limits of the Trends screen, where the readings are
// published and the window's geometry,
// in the platform's usual place for settings. A value that cannot be read back is left out: its
// default stands.
#pragma once

#include <QByteArray>
#include <QSettings>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "classes/serialport_selected.h"
#include "publish/publish_settings.h"
#include "views/drawer_entries.h"
#include "views/fresnel_diagram.h"

namespace kelvaro::ui {

class MyHomePage;

struct RememberedSettings {
    std::optional<std::string> port;
    std::optional<int> baudRate;
    std::optional<std::int64_t> periodSeconds;
    std::optional<BodyKind> screen;
    std::optional<std::array<bool, 3>> fresnelShown;
    // The Trends screen's limits, as limitsText writes them: "voltage_V=207.0:253.0".
    std::optional<std::string> limits;
    // Where the readings are published; the secrets are in the keyring, not here.
    std::optional<PublishSettings> publish;
    QByteArray geometry;

    bool operator==(const RememberedSettings&) const = default;
};

// The longest period taken back from the settings: a longer one was typed by mistake, and would
// hold the first poll back for longer than a user waits.
inline constexpr std::int64_t longestRememberedPeriodSeconds = 24 * 3600;

// The user's settings of the tool, the same file whatever its version.
std::unique_ptr<QSettings> userSettings();

RememberedSettings readSettings(QSettings& settings);
void writeSettings(QSettings& settings, const RememberedSettings& remembered);

// Before the window: the port to choose first, the speed, the period and the show flags.
void applyBeforeWindow(const RememberedSettings& remembered, SerialportSelected& selected,
                       FresnelShowFlags& flags);
// Once the window is made: the screen and the geometry, fitted to the screens there are now
// (a geometry stored on a larger or a missing monitor would put the window out of sight).
void applyToWindow(const RememberedSettings& remembered, MyHomePage& page);
// What the run has now: written as it changes, so that a logout or a kill keeps it.
RememberedSettings settingsOf(const SerialportSelected& selected, const FresnelShowFlags& flags,
                              const MyHomePage& page);

}  // namespace kelvaro::ui
