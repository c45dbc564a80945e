/*
 * Carries paths, arguments and environment values between UTF-8 strings and the system's own form.
 * On Windows the wide text is turned into a path and from there into UTF-8; elsewhere arguments
 * and variables are copied as they are, without a check of their encoding.
 */
#include "text/utf8_path.h"

#include <algorithm>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace kelvaro {

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32

namespace {

std::string utf8OfWide(const wchar_t* text) {
    return utf8Of(std::filesystem::path(text));
}

}  // namespace

std::vector<std::string> argumentsOf(int, char**) {
    int count = 0;
    // Splits the process's own command line, as the parameters are ignored here. The array must be
    // given back with LocalFree.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8OfWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

std::optional<std::string> environmentVariable(const char* name) {
    const wchar_t* value = _wgetenv(std::filesystem::path(name).c_str());
    return value ? std::optional<std::string>(utf8OfWide(value)) : std::nullopt;
}

#else

std::vector<std::string> argumentsOf(int argc, char** argv) {
    // With argc 0, argv + 1 would lie beyond the end of the range; min makes it empty.
    return {argv + std::min(argc, 1), argv + argc};
}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

#endif

}  // namespace kelvaro
