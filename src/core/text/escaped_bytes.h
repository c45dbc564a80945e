// Bytes from the device shown as text a user can read: printable ASCII as it is, anything else
// as an escape, so that garbage from a wrong line speed shows for what it is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelvaro {

// "\n" and "\r" as themselves written with a backslash, other bytes outside printable ASCII as
// "\xB0"; a backslash is doubled so that an escape is never ambiguous.
std::string escapedBytes(std::span<const std::uint8_t> bytes);
std::string escapedBytes(std::string_view bytes);

}  // namespace kelvaro
