// Failures of the serial-port library, and of loading it.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvaro {

// The library reported a failure: its last error message and code (the system's error number).
class SerialPortError : public std::runtime_error {
  public:
    SerialPortError(const std::string& message, int code)
        : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// No serial-port library could be loaded, or one lacks a function the tool calls.
class SerialLibraryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace kelvaro
