// Text from the operating system that may not be UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

bool isValidUtf8(std::string_view bytes);

// Each byte as the character of the same code (U+0000 to U+00FF), in UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// The bytes themselves when they are UTF-8, otherwise the bytes read as Latin-1.
std::string utf8OrLatin1(std::string_view bytes);

}  // namespace kelvaro
