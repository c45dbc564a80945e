// A lock on a file that only one process holds at a time and that ends with the process, however
// it ends: a journal still locked belongs to a run that goes on.
#pragma once

#include <filesystem>

namespace kelvaro {

class FileLock {
  public:
    // Tries once, without waiting; held() says whether it was taken.
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }

  private:
    int descriptor_ = -1;
    bool held_ = false;
};

}  // namespace kelvaro
