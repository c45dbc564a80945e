// What the quit confirmation says, and what it says of a recording that runs as the user quits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

inline constexpr std::string_view quitQuestion = "Do you really want to quit?";

// The recording into fileName, rows written so far: quitting ends it, and since every reading
// reaches the file as it arrives, the file keeps them all.
std::string recordingAtQuitText(std::string_view fileName, std::uint64_t rows);

}  // namespace kelvaro
