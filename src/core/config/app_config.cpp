#include "config/app_config.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "errors.h"
#include "text/utf8_path.h"
#include "text/whole_number.h"

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#endif

namespace kelvaro {

std::filesystem::path programDirectory() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut off, so the buffer doubles,
        // from 260 to 520 characters at first, and the call is repeated.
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
    // Without a readable /proc link the current folder stands in for the program's.
    return error ? std::filesystem::current_path() : self.parent_path();
#endif
}

std::filesystem::path dataDirectory() {
    const auto program = programDirectory();
    std::error_code error;
    // The error argument keeps a failed lookup from throwing; it then counts as no assets folder.
    if (std::filesystem::is_directory(program / "assets", error)) {
        return program;
    }
    return (program.parent_path() / "share" / "kelvaro-tool").lexically_normal();
}

std::filesystem::path assetPath(std::string_view relative) {
    return dataDirectory() / pathFromUtf8(relative);
}

namespace {

#ifdef _WIN32
// The user's folder of a kind: the variable's (%APPDATA%, %LOCALAPPDATA%), which a user or a test
// may point elsewhere; else the shell's own known folder, as QStandardPaths asks for it, for a
// program started without the variable (by a service or a scheduled task). Never HOME or XDG.
std::optional<std::filesystem::path> userFolder(const KNOWNFOLDERID& known, const char* variable) {
    if (const auto base = environmentVariable(variable); base && !base->empty()) {
        return pathFromUtf8(*base);
    }
    PWSTR path = nullptr;
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(SHGetKnownFolderPath(known, KF_FLAG_DEFAULT, nullptr, &path)) &&
        path != nullptr && *path != L'\0') {
        folder = std::filesystem::path(path);  // UTF-16 as it stands: a user name of any letters
    }
    CoTaskMemFree(path);
    return folder;
}
#else
// The user's folder of a kind: the XDG variable's, else the one under HOME; nothing when none is
// known.
std::optional<std::filesystem::path> userFolder(const char* xdgVariable, const char* underHome) {
    const auto xdg = environmentVariable(xdgVariable);
    const auto home = environmentVariable("HOME");
    // The XDG rule: a relative XDG_CONFIG_HOME (or _STATE_HOME) is to be ignored.
    return xdg && !xdg->empty() && xdg->front() == '/' ? std::optional(std::filesystem::path(*xdg))
           : home && !home->empty() ? std::optional(std::filesystem::path(*home) / underHome)
                                    : std::nullopt;
}
#endif

}  // namespace

std::optional<std::filesystem::path> userConfigPath() {
#ifdef _WIN32
    const auto folder = userFolder(FOLDERID_RoamingAppData, "APPDATA");
#else
    const auto folder = userFolder("XDG_CONFIG_HOME", ".config");
#endif
    return folder ? std::optional(*folder / "Kelvaro" / "config.json") : std::nullopt;
}

std::optional<std::filesystem::path> userStateFolder() {
#ifdef _WIN32
    const auto folder = userFolder(FOLDERID_LocalAppData, "LOCALAPPDATA");
#else
    const auto folder = userFolder("XDG_STATE_HOME", ".local/state");
#endif
    return folder ? std::optional(*folder / "Kelvaro") : std::nullopt;
}

std::filesystem::path configPath(std::string_view given) {
    // A path given explicitly is not tested here, so a mistyped one fails when it is read instead
    // of silently giving way to another configuration.
    if (!given.empty()) {
        return pathFromUtf8(given);
    }
    const auto own = userConfigPath();
    std::error_code error;
    // Only existence decides: a user's copy with broken content is still chosen, and its error is
    // reported rather than hidden by the delivered file.
    if (own && std::filesystem::exists(*own, error)) {
        return *own;
    }
    return assetPath(configAsset);
}

std::string readTextFile(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw ConfigError(utf8Of(path) + " is a folder, not a file");
    }
    // A named pipe or a device would block the reader until something writes to it.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        throw ConfigError(utf8Of(path) + " is not a regular file");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw ConfigError("cannot read " + utf8Of(path) + ": " + std::strerror(errno));
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw ConfigError("cannot read " + utf8Of(path));
    }
    return text;
}

nlohmann::json configObject(std::string_view jsonText) {
    // With exceptions switched off, bad JSON comes back as a discarded value, so callers have only
    // ConfigError to catch.
    const auto document = nlohmann::json::parse(jsonText, nullptr, false);
    if (document.is_discarded()) {
        throw ConfigError("the configuration is not valid JSON");
    }
    // The order matters: the key may be looked up with [] only once it is known to exist, because
    // a const JSON object cannot add a missing one.
    if (!document.is_object() || !document.contains("config") || !document["config"].is_object()) {
        throw ConfigError("the configuration has no object under \"config\"");
    }
    return document["config"];
}

namespace {

// The fastest line a serial adapter of this kind is set to; beyond it a value is a typing slip.
constexpr std::uint64_t highestBaudRate = 4'000'000;

}  // namespace

int baudRate(const nlohmann::json& config) {
    const auto serialPort = config.find("serialPort");
    if (serialPort == config.end() || !serialPort->is_object()) {
        throw ConfigError("the configuration has no object under \"config\" → \"serialPort\"");
    }
    const auto speed = serialPort->find("baudRate");
    if (speed == serialPort->end()) {
        throw ConfigError(
            "the configuration has no value under \"config\" → \"serialPort\" → \"baudRate\"");
    }
    // The JSON reader keeps every non-negative whole number as unsigned.
    const bool inRange = speed->is_number_unsigned() && speed->get<std::uint64_t>() >= 1 &&
                         speed->get<std::uint64_t>() <= highestBaudRate;
    // The type is tested before the value is fetched, as fetching a number from a string would
    // throw the JSON library's own exception. So 9600 passes, while 0, -1, 9600.0 and "9600" are
    // refused.
    if (!inRange) {
        throw ConfigError(
            "\"config\" → \"serialPort\" → \"baudRate\" must be a whole number from 1 "
            "to 4000000, not " +
            speed->dump());
    }
    // The upper limit of 4,000,000 fits an int, so the conversion loses nothing.
    return speed->get<int>();
}

int baudRateFromText(std::string_view text) {
    const auto speed = parseWholeNumber<std::uint64_t>(text);
    if (!speed || *speed < 1 || *speed > highestBaudRate) {
        // Dumping the text as a JSON string puts it in quotes and escapes control characters, so
        // an empty entry shows as "".
        throw ConfigError("the line speed must be a whole number from 1 to 4000000, not " +
                          nlohmann::json(std::string(text)).dump());
    }
    return static_cast<int>(*speed);
}

int configuredBaudRate(const std::filesystem::path& path) {
    try {
        return baudRate(configObject(readTextFile(path)));
    } catch (const ConfigError& e) {
        throw ConfigError(utf8Of(path) + ": " + e.what());
    }
}

}  // namespace kelvaro
