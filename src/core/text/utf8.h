// Text from the operating system that may not be UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

bool isValidUtf8(std::string_view bytes);

// The bytes themselves when they are UTF-8, otherwise the bytes read as Latin-1.
std::string utf8OrLatin1(std::string_view bytes);

}  // namespace kelvaro
