// The core's strings hold paths in UTF-8 on every system. Windows reads a narrow string in its
// ANSI code page, which holds few letters: there a path is made from the UTF-8 text, and the
// command line and the environment are read in UTF-16 and given as UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

std::filesystem::path pathFromUtf8(std::string_view text);

std::string utf8Of(const std::filesystem::path& path);

// The program's arguments after its name, in UTF-8.
std::vector<std::string> argumentsOf(int argc, char** argv);

// An environment variable in UTF-8; nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace kelvaro
