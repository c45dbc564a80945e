// Reads bytes at a place in a file, from any thread at once and without moving a shared file
// position: one system call a read where the platform has one (pread), a stream under a lock
// where it has not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace kelvaro {

class RecordReader {
  public:
    // Throws FileError when the file cannot be opened for reading.
    explicit RecordReader(const std::filesystem::path& path);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // The bytes from offset on; false when the file holds fewer.
    bool read(std::uint64_t offset, std::string& bytes) const;

  private:
#ifdef _WIN32
    mutable std::mutex mutex_;
    mutable std::ifstream stream_;
#else
    int descriptor_ = -1;
#endif
};

}  // namespace kelvaro
