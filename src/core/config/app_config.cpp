#include "config/app_config.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "errors.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kelvaro {

std::filesystem::path programDirectory() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
#else
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
#endif
}

std::filesystem::path assetPath(std::string_view relative) {
    return programDirectory() / std::filesystem::path(relative);
}

std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw ConfigError("cannot read " + path.string() + ": " + std::strerror(errno));
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw ConfigError("cannot read " + path.string());
    }
    return text;
}

nlohmann::json configObject(std::string_view jsonText) {
    const auto document = nlohmann::json::parse(jsonText, nullptr, false);
    if (document.is_discarded()) {
        throw ConfigError("the configuration is not valid JSON");
    }
    if (!document.is_object() || !document.contains("config") || !document["config"].is_object()) {
        throw ConfigError("the configuration has no object under \"config\"");
    }
    return document["config"];
}

int baudRate(const nlohmann::json& config) {
    const auto serialPort = config.find("serialPort");
    if (serialPort == config.end() || !serialPort->is_object()) {
        throw ConfigError("the configuration has no object under \"config\" → \"serialPort\"");
    }
    const auto speed = serialPort->find("baudRate");
    if (speed == serialPort->end() || !speed->is_number_integer() ||
        speed->get<std::int64_t>() < std::numeric_limits<int>::min() ||
        speed->get<std::int64_t>() > std::numeric_limits<int>::max()) {
        throw ConfigError(
            "the configuration has no integer under \"config\" → \"serialPort\" → \"baudRate\"");
    }
    return speed->get<int>();
}

int configuredBaudRate() {
    const auto path = assetPath(configAsset);
    try {
        return baudRate(configObject(readTextFile(path)));
    } catch (const ConfigError& e) {
        throw ConfigError(path.string() + ": " + e.what());
    }
}

}  // namespace kelvaro
