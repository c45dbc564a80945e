// Writes that are checked: a full disk or a closed pipe ends the command with a message that
// says what could not be written and why, never with a file cut short in silence.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "files/new_file.h"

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

// A file that only grows, a batch of lines at a time: the recorder's CSV. A batch is written
// whole or not at all, so the file never ends in a cut line.
class AppendedFile {
  public:
    // Throws WriteError when the file cannot be opened for appending (or is a symbolic link).
    explicit AppendedFile(std::string path);

    void write(std::string_view text) { batch_ += text; }

    // Writes the batch. Throws WriteError naming the file and the reason; the file then holds
    // the batches before, whole.
    void flush();

  private:
    std::string path_;  // as given, in UTF-8, for the messages
    NewFile file_;
    std::string batch_;
};

}  // namespace kelvaro::cli
