// Writes that are checked: a full disk or a closed pipe ends the command with a message that
// says what could not be written and why, never with a file cut short in silence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kelvaro::cli {

class WriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A stream written a batch at a time: the reason of a failure is taken when it happens, since
// the calls made before the flush may change errno.
class CheckedStream {
  public:
    CheckedStream(std::ostream& stream, std::string name)
        : stream_(stream), name_(std::move(name)) {}

    std::ostream& stream() { return stream_; }
    // Called after each batch of writes.
    void wrote();
    // Throws WriteError when a write or the flush failed.
    void flush();

  private:
    std::ostream& stream_;
    std::string name_;
    std::string failure_;
};

// A file that only grows, a line at a time, flushed when told: the recorder's CSV.
class AppendedFile {
  public:
    // Throws WriteError when the file cannot be opened for appending.
    explicit AppendedFile(std::string path);

    void write(std::string_view text);

    // Throws WriteError naming the file, the reason and, when the failure cut it, how many
    // whole lines it holds.
    void flush();

  private:
    std::string path_;                // as given, in UTF-8, for the messages
    std::filesystem::path location_;  // the same, as the system opens it
    std::ofstream file_;
    std::uintmax_t flushedSize_ = 0;     // the bytes known to be in the file
    std::uintmax_t flushedLines_ = 0;    // the lines this run is known to have written whole
    std::uintmax_t unflushedBytes_ = 0;  // what was written since the last flush
    std::uintmax_t unflushedLines_ = 0;
    std::string writeFailure_;  // why a write failed before the flush
};

}  // namespace kelvaro::cli
