// A file opened once to be read from its start to its end: a regular file, a device, a pipe
// (`<(cat trace.csv)`) or a FIFO, so that whatever gives a recording can be read in one pass.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <streambuf>
#include <string>
#ifdef _WIN32
#include <fstream>
#endif

namespace kelvaro {

class InputFile : public std::streambuf {
  public:
    // How long a FIFO may wait for a program to write into it before it is said to have none.
    static constexpr std::chrono::milliseconds writerWait{10'000};

    // Throws FileError naming the file: it cannot be opened, it is a folder, or it is a FIFO
    // that no program opened for writing within writerWait.
    explicit InputFile(const std::filesystem::path& path,
                       std::chrono::milliseconds fifoWait = writerWait);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Whether it can be read again from any place later (a regular file).
    bool regular() const { return regular_; }
    // A read failed (not the end): the system's reason, or empty.
    const std::string& failure() const { return failure_; }

  protected:
    int_type underflow() override;

  private:
    std::filesystem::path path_;
    bool regular_ = false;
    std::string failure_;
#ifdef _WIN32
    std::filebuf file_;
#else
    int descriptor_ = -1;
#endif
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace kelvaro
