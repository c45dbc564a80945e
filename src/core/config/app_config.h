// The files delivered with the program: "assets/config.json" (the line speed) and the images,
// looked up beside the running executable so that a user can change the speed without
// rebuilding.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kelvaro {

inline constexpr std::string_view configAsset = "assets/config.json";

// The folder of the running executable.
std::filesystem::path programDirectory();

// A file delivered with the program, by its path relative to the program's folder.
std::filesystem::path assetPath(std::string_view relative);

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

// The line speed that the configuration file beside the program gives.
int configuredBaudRate();

}  // namespace kelvaro
