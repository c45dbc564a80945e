// Typed failures of the core. Each carries a message fit to show a user; the Qt layer and the
// command-line tools decide whether and how to show it.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvaro {

// A device frame holds something that cannot be read as the value its position needs.
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    // About one line of the frame (1 for its first): "line 2" and rest (": the voltage ...",
    // " has 13 fields, ..."), so that a reader of a file can name the file's own line instead.
    FormatError(int frameLine, const std::string& rest)
        : std::runtime_error("line " + std::to_string(frameLine) + rest),
          frameLine_(frameLine),
          rest_(rest) {}

    // 0 when the fault is not in one line.
    int frameLine() const { return frameLine_; }
    const std::string& rest() const { return rest_; }

  private:
    int frameLine_ = 0;
    std::string rest_;
};

// A key/value form of a record lacks a key or holds a value of another kind.
class RecordTypeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A "Connect" failed; the message says why and what to do, ready to show.
class ConnectError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The configuration file is missing, unreadable, or lacks a setting of the right kind.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace kelvaro
