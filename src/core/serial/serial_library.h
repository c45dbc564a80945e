// libserialport, loaded at run time. LIBSERIALPORT_PATH names the library file, or a folder that
// holds it under its platform name; without it the platform's own names are tried.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "serial/serial_port_error.h"
#include "serial/sp_api.h"

namespace kelvaro {

class SerialLibrary {
  public:
    // The files tried, in order, for a LIBSERIALPORT_PATH value (null or empty when unset).
    static std::vector<std::string> candidatePaths(const char* libserialportPath);

    // Loads the first candidate that loads; throws SerialLibraryError naming every file tried
    // and why it failed.
    static std::shared_ptr<const SerialLibrary> locate(const char* libserialportPath);

    // The process-wide library, located through the environment at the first call that
    // succeeds.
    static std::shared_ptr<const SerialLibrary> shared();

    SerialLibrary(const SerialLibrary&) = delete;
    SerialLibrary& operator=(const SerialLibrary&) = delete;
    ~SerialLibrary();

    const sp::Api& api() const { return api_; }
    const std::string& path() const { return path_; }
    // The file the system loaded: path() as found on the library search path.
    std::string loadedFile() const;

    // A negative result becomes a SerialPortError carrying the library's last error message
    // and code, unless that code is 0; every other result is handed back.
    int check(int result) const;

    // For calls whose failure must stop what the tool is doing: every negative result throws,
    // with the library's message and code, or with the call's name when the code is 0.
    void require(int result, const char* call) const;

    // The library's account of the negative result that a call just returned.
    SerialPortError failure(int result, const char* call) const;

  private:
    SerialLibrary(void* handle, std::string path);
    static std::shared_ptr<const SerialLibrary> loadFile(const std::string& path);

    void* handle_;
    std::string path_;
    sp::Api api_{};
};

}  // namespace kelvaro
