// The files delivered with the program: "assets/config.json" (the line speed) and the images.
// They lie beside the executable in a build folder and on Windows, and in share/kelvaro-tool
// beside bin/ when installed. A user's own copy of the configuration wins over the delivered
// one, and --config FILE over both.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kelvaro {

inline constexpr std::string_view configAsset = "assets/config.json";

// The folder of the running executable.
std::filesystem::path programDirectory();

// The folder of the files delivered with the program: the program's own when it holds
// "assets", otherwise ../share/kelvaro-tool from it (/usr/share/kelvaro-tool for /usr/bin).
std::filesystem::path dataDirectory();

// A file delivered with the program, by its path relative to the data folder.
std::filesystem::path assetPath(std::string_view relative);

// The user's own configuration file, used instead of the delivered one when it exists:
// $XDG_CONFIG_HOME/Kelvaro/config.json (~/.config/Kelvaro/config.json), on Windows
// %APPDATA%\Kelvaro\config.json. Nothing when the system names no such folder.
// Where the program keeps what must outlive a run for this user (the outgoing queues):
// $XDG_STATE_HOME/Kelvaro or ~/.local/state/Kelvaro, %LOCALAPPDATA%\Kelvaro on Windows; nothing
// when neither is known.
std::optional<std::filesystem::path> userStateFolder();
std::optional<std::filesystem::path> userConfigPath();

// The configuration file in use: the one given in UTF-8 (--config FILE; empty: none), else the
// user's own copy when there is one, else the delivered one.
std::filesystem::path configPath(std::string_view given = {});

// The whole text of a file; throws ConfigError naming the file and the reason.
std::string readTextFile(const std::filesystem::path& path);

// The object under "config"; throws ConfigError when the text is not JSON or "config" is not
// an object.
nlohmann::json configObject(std::string_view jsonText);

// "serialPort" → "baudRate" of the config object, a whole number from 1 to 4,000,000; throws
// ConfigError naming the key and the value otherwise.
int baudRate(const nlohmann::json& config);

// The speeds a serial monitor offers; any other whole number from 1 to 4,000,000 may be typed.
inline constexpr std::array<int, 11> commonBaudRates{1200,  2400,   4800,   9600,   19200, 38400,
                                                     57600, 115200, 230400, 460800, 921600};

// A line speed typed by the user, held to the rule of the configuration file; throws ConfigError
// "the line speed must be a whole number from 1 to 4000000, not \"TEXT\"" otherwise.
int baudRateFromText(std::string_view text);

// The line speed that the configuration file gives; throws ConfigError naming the file.
int configuredBaudRate(const std::filesystem::path& file = configPath());

}  // namespace kelvaro
