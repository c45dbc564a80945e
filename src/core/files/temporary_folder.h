// A folder of its own in the system's temporary folder, removed with everything in it when the
// object goes: for what a command needs only while it runs, and for tests.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "text/utf8_path.h"

namespace kelvaro {

class TemporaryFolder {
  public:
    // Throws std::runtime_error when no folder can be made there.
    explicit TemporaryFolder(const std::string& prefix = "kelvaro-") {
        const auto parent = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = parent / (prefix + std::to_string(random()));
            // Made here, or another's: then another name.
            if (std::filesystem::create_directory(path_)) {
                return;
            }
        }
        throw std::runtime_error("no temporary folder can be made in " + utf8Of(parent));
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace kelvaro
