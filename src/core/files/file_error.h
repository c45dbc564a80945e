// What the file layer says when a file cannot be made or written: the file's name and the
// system's own reason ("No space left on device", "File too large"), ready to show.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kelvaro {

class FileError : public std::runtime_error {
  public:
    // message names the file; reason is the why alone, for a caller that names the file itself.
    FileError(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason)) {}
    explicit FileError(const std::string& message) : FileError(message, message) {}

    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// The system's words for an errno value; never "Unknown error" for 0, which no failure carries.
std::string systemReason(int error);

// "cannot create PATH: REASON" and the like: doing is what failed ("created", "written").
[[noreturn]] void throwFileError(const std::filesystem::path& path, const std::string& doing,
                                 int error);

}  // namespace kelvaro
