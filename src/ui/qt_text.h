// The core's texts are UTF-8; the window's are QString. Paths go between the two in UTF-16,
// which Windows reads whole (a narrow path there is read in the ANSI code page).
#pragma once

#include <QString>

#include <filesystem>
#include <string_view>

namespace kelvaro::ui {

inline QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// In the system's own form: Qt writes "C:/Users/ana" on Windows, which a path joined to it
// would continue with backslashes.
inline std::filesystem::path pathOf(const QString& path) {
    return std::filesystem::path(path.toStdU16String()).make_preferred();
}

inline QString qpath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

}  // namespace kelvaro::ui
