// The files delivered with the program: "assets/config.json" (the line speed) and the images,
// looked up beside the running executable so that a user can change the speed without
// rebuilding.
#pragma once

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

// The line speed that the configuration file beside the program gives.
int configuredBaudRate();

}  // namespace kelvaro
