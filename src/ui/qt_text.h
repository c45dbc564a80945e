// The core's texts are UTF-8; the window's are QString.
#pragma once

#include <QString>

#include <string_view>

namespace kelvaro::ui {

inline QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kelvaro::ui
