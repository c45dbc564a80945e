/*
 * Loads libserialport at run time and keeps its functions as a table of pointers. shared() goes
 * through locate(), which tries the candidate paths in turn; loadFile() opens one, and the
 * constructor fills the table or rejects the file. check() and require() throw what failure()
 * builds from the library's last error, so they must run straight after the call they judge. The
 * handle is closed with the object, so a caller through the table must hold the shared pointer
 * meanwhile.
 */
#include "serial/serial_library.h"

#include <cstdlib>
#include <filesystem>

#include "serial/serial_port_error.h"
#include "text/utf8_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kelvaro {

namespace {

#if defined(_WIN32)
const std::vector<std::string> platformNames = {"serialport.dll", "libserialport-0.dll"};
#elif defined(__APPLE__)
const std::vector<std::string> platformNames = {"libserialport.dylib", "libserialport.0.dylib"};
#else
// A runtime-only installation has just the versioned name.
const std::vector<std::string> platformNames = {"libserialport.so", "libserialport.so.0"};
#endif

struct Loaded {
    void* handle;
    std::string error;
};

Loaded openLibrary(const std::string& path) {
#ifdef _WIN32
    HMODULE module = LoadLibraryW(pathFromUtf8(path).c_str());
    return {reinterpret_cast<void*>(module),
            module ? "" : "error " + std::to_string(GetLastError())};
#else
    // RTLD_NOW binds undefined symbols here, so a library with an unmet dependency fails at
    // loading and not in a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror() describes the latest failure and clears it, so it is read at once, and only after
    // a failure.
    const char* error = handle ? nullptr : dlerror();
    return {handle, error ? error : ""};
#endif
}

// Null when the library lacks the name; the caller decides whether that is fatal (resolve) or
// leaves an optional feature out.
void* symbol(void* handle, const char* name) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

// The file the system loaded for a name: "libserialport.so.0" is found on a search path.
std::string fileOf(void* handle, void* function, const std::string& name) {
#ifdef _WIN32
    (void)function;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(handle), path, MAX_PATH);
    return length > 0 ? utf8Of(std::wstring(path, length)) : name;
#else
    (void)handle;
    // dladdr() looks up the object that contains an address, which is why a function of the
    // library is needed here and not the handle.
    Dl_info info{};
    return dladdr(function, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : name;
#endif
}

void closeLibrary(void* handle) {
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

// F is deduced from the table's field, so the cast gives the untyped address the signature
// declared for that field. A wrong pairing of field and name would still compile.
template <typename F>
void resolve(void* handle, const std::string& path, F& function, const char* name) {
    void* address = symbol(handle, name);
    if (address == nullptr) {
        throw SerialLibraryError(path + " has no function " + name);
    }
    function = reinterpret_cast<F>(address);
}

}  // namespace

// Throws at the first required function that is missing. The destructor does not run for a
// half-built object, so the handle is then still loadFile's to close.
SerialLibrary::SerialLibrary(void* handle, std::string path)
    : handle_(handle), path_(std::move(path)) {
    resolve(handle_, path_, api_.listPorts, "sp_list_ports");
    resolve(handle_, path_, api_.getPortName, "sp_get_port_name");
    resolve(handle_, path_, api_.freePortList, "sp_free_port_list");
    resolve(handle_, path_, api_.getPortByName, "sp_get_port_by_name");
    resolve(handle_, path_, api_.freePort, "sp_free_port");
    resolve(handle_, path_, api_.newConfig, "sp_new_config");
    resolve(handle_, path_, api_.freeConfig, "sp_free_config");
    resolve(handle_, path_, api_.setConfigBits, "sp_set_config_bits");
    resolve(handle_, path_, api_.setConfigParity, "sp_set_config_parity");
    resolve(handle_, path_, api_.setConfigStopbits, "sp_set_config_stopbits");
    resolve(handle_, path_, api_.setConfigRts, "sp_set_config_rts");
    resolve(handle_, path_, api_.setConfigDtr, "sp_set_config_dtr");
    resolve(handle_, path_, api_.setConfigXonXoff, "sp_set_config_xon_xoff");
    resolve(handle_, path_, api_.setConfigBaudrate, "sp_set_config_baudrate");
    resolve(handle_, path_, api_.setConfig, "sp_set_config");
    resolve(handle_, path_, api_.open, "sp_open");
    resolve(handle_, path_, api_.close, "sp_close");
    resolve(handle_, path_, api_.inputWaiting, "sp_input_waiting");
    resolve(handle_, path_, api_.nonblockingRead, "sp_nonblocking_read");
    resolve(handle_, path_, api_.lastErrorMessage, "sp_last_error_message");
    resolve(handle_, path_, api_.freeErrorMessage, "sp_free_error_message");
    resolve(handle_, path_, api_.lastErrorCode, "sp_last_error_code");
    // Only waking on input needs it; without it the port is drained on a timer.
    api_.getPortHandle = reinterpret_cast<sp::GetPortHandle>(symbol(handle_, "sp_get_port_handle"));
    // Only the default name of a meter that publishes needs it; without it the port's path names
    // the meter.
    api_.getPortUsbSerial =
        reinterpret_cast<sp::GetPortUsbSerial>(symbol(handle_, "sp_get_port_usb_serial"));
}

SerialLibrary::~SerialLibrary() {
    closeLibrary(handle_);
}

std::vector<std::string> SerialLibrary::candidatePaths(const char* libserialportPath) {
    if (libserialportPath == nullptr || *libserialportPath == '\0') {
        return platformNames;
    }
    const std::filesystem::path given = pathFromUtf8(libserialportPath);
    // With an error code, is_directory() answers false for a missing or unreadable path where it
    // would otherwise throw; the path then goes to the loader, whose own message is reported.
    std::error_code ignored;
    if (!std::filesystem::is_directory(given, ignored)) {
        return {libserialportPath};
    }
    std::vector<std::string> paths;
    // On Linux the folder /opt/sp gives /opt/sp/libserialport.so, then /opt/sp/libserialport.so.0.
    // The system's search path is not a fallback once a folder is given.
    for (const auto& name : platformNames) {
        paths.push_back(utf8Of(given / name));
    }
    return paths;
}

std::shared_ptr<const SerialLibrary> SerialLibrary::loadFile(const std::string& path) {
    const Loaded loaded = openLibrary(path);
    if (loaded.handle == nullptr) {
        throw SerialLibraryError(loaded.error);
    }
    try {
        // The constructor is private, which rules out std::make_shared.
        return std::shared_ptr<const SerialLibrary>(new SerialLibrary(loaded.handle, path));
    } catch (...) {
        closeLibrary(loaded.handle);
        throw;
    }
}

std::shared_ptr<const SerialLibrary> SerialLibrary::locate(const char* libserialportPath) {
    std::string tried;
    for (const auto& path : candidatePaths(libserialportPath)) {
        try {
            return loadFile(path);
        } catch (const SerialLibraryError& e) {
            tried += "\n  " + path + ": " + e.what();
        }
    }
    throw SerialLibraryError(
        "The serial-port library libserialport could not be loaded. Tried:" + tried +
        "\nInstall libserialport, or set LIBSERIALPORT_PATH to the library "
        "file or to the folder that holds it.");
}

std::shared_ptr<const SerialLibrary> SerialLibrary::shared() {
    // Stays null when locate() throws, so the next call reads the environment and tries again;
    // after a success, changes to the variable have no effect.
    static std::shared_ptr<const SerialLibrary> library;
    if (!library) {
        const auto given = environmentVariable("LIBSERIALPORT_PATH");
        library = locate(given ? given->c_str() : nullptr);
    }
    return library;
}

SerialPortError SerialLibrary::failure(int result, const char* call) const {
    const int code = api_.lastErrorCode();
    // Without a system error code there is no message to rely on: result -1 of sp_open reads
    // "sp_open failed with result -1".
    if (code == 0) {
        return SerialPortError(std::string(call) + " failed with result " + std::to_string(result),
                               0);
    }
    char* message = api_.lastErrorMessage();
    // Copied before the library's buffer is released, which must go through the library's own free
    // function.
    std::string text = message ? message : "";
    if (message) {
        api_.freeErrorMessage(message);
    }
    return SerialPortError(text, code);
}

int SerialLibrary::check(int result) const {
    if (result < 0 && api_.lastErrorCode() != 0) {
        // The call's name can stay empty, since failure() needs it only when the code is 0.
        throw failure(result, "");
    }
    return result;
}

void SerialLibrary::require(int result, const char* call) const {
    if (result < 0) {
        throw failure(result, call);
    }
}

std::string SerialLibrary::loadedFile() const {
    // Any required function would do; the constructor guarantees that this pointer is not null.
    return fileOf(handle_, reinterpret_cast<void*>(api_.listPorts), path_);
}

}  // namespace kelvaro
