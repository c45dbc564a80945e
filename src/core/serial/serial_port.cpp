#include "serial/serial_port.h"

#include "serial/port_claim.h"

namespace kelvaro {

namespace {

// A line configuration of the library, freed on every way out.
class PortConfig {
  public:
    explicit PortConfig(const SerialLibrary& library) : library_(library) {
        // If this throws, the destructor does not run, and there is no configuration to free.
        library_.require(library_.api().newConfig(&config_), "sp_new_config");
    }
    PortConfig(const PortConfig&) = delete;
    PortConfig& operator=(const PortConfig&) = delete;
    ~PortConfig() {
        if (config_ != nullptr) {
            library_.api().freeConfig(config_);
        }
    }

    template <typename Value>
    void set(sp::SetConfigValue<Value> setter, int value, const char* call) {
        // The settings are plain ints, but several setters take one of the library's enums; Value
        // comes from the setter, so a parity of 0 arrives as SP_PARITY_NONE.
        library_.require(setter(config_, static_cast<Value>(value)), call);
    }
    const sp_port_config* get() const { return config_; }

  private:
    const SerialLibrary& library_;
    sp_port_config* config_ = nullptr;
};

}  // namespace

SerialPort::SerialPort(std::shared_ptr<const SerialLibrary> library, const std::string& name)
    : library_(std::move(library)) {
    // A name the library does not know throws here, before there is a port to free.
    library_->require(library_->api().getPortByName(name.c_str(), &port_), "sp_get_port_by_name");
}

// The library's free does not close an open port: its descriptor would stay open, and the
// device busy, for the life of the process.
SerialPort::~SerialPort() {
    if (open_) {
        close();
    }
    // library_ is released only after this body ends, so the code behind freePort is still loaded.
    library_->api().freePort(port_);
}

std::string SerialPort::name() const {
    const char* text = library_->api().getPortName(port_);
    return text ? text : "";
}

// Two readers of one port would each take part of every frame, both seeming connected.
void SerialPort::open() {
    library_->require(library_->api().open(port_, SP_MODE_READ), "sp_open");
    open_ = true;
    const std::optional<int> descriptor = readableDescriptor();
    if (!descriptor) {
        return;  // a library that does not give it: the port is opened as it always was
    }
    try {
        exclusive_ = claimForThisProgram(*descriptor);
    } catch (...) {
        close();
        throw;
    }
}

bool SerialPort::close() {
    if (exclusive_) {
        if (const std::optional<int> descriptor = readableDescriptor()) {
            releaseClaim(*descriptor);
        }
        exclusive_ = false;
    }
    open_ = false;
    return library_->api().close(port_) == SP_OK;
}

// Every refusal stops here: a port left unconfigured must not count as connected.
void SerialPort::configure(const LineSettings& settings) {
    const sp::Api& api = library_->api();
    PortConfig config(*library_);
    config.set(api.setConfigBits, settings.bits, "sp_set_config_bits");
    config.set(api.setConfigParity, settings.parity, "sp_set_config_parity");
    config.set(api.setConfigStopbits, settings.stopBits, "sp_set_config_stopbits");
    config.set(api.setConfigRts, settings.rts, "sp_set_config_rts");
    config.set(api.setConfigDtr, settings.dtr, "sp_set_config_dtr");
    config.set(api.setConfigXonXoff, settings.xonXoff, "sp_set_config_xon_xoff");
    config.set(api.setConfigBaudrate, settings.baudRate, "sp_set_config_baudrate");
    // The setters above fill only the configuration object; this one call applies it to the port.
    library_->require(api.setConfig(port_, config.get()), "sp_set_config");
}

int SerialPort::inputWaiting() {
    return library_->api().inputWaiting(port_);
}

std::size_t SerialPort::nonblockingRead(std::span<std::uint8_t> into) {
    const int count =
        library_->check(library_->api().nonblockingRead(port_, into.data(), into.size()));
    // check lets a negative count with error code 0 through; cast directly it would become a huge
    // size, so it counts as nothing read.
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

std::optional<int> SerialPort::readableDescriptor() const {
#ifdef _WIN32
    return std::nullopt;  // a HANDLE, which no socket notifier waits on
#else
    const sp::GetPortHandle getHandle = library_->api().getPortHandle;
    int descriptor = -1;
    // The tests run left to right, so a null getHandle is never called.
    if (!open_ || getHandle == nullptr || getHandle(port_, &descriptor) != SP_OK ||
        descriptor < 0) {
        return std::nullopt;
    }
    return descriptor;
#endif
}

std::optional<std::string> SerialPort::usbSerialNumber() const {
    const sp::GetPortUsbSerial getSerial = library_->api().getPortUsbSerial;
    const char* serial = getSerial ? getSerial(port_) : nullptr;
    if (serial == nullptr || *serial == '\0') {
        return std::nullopt;
    }
    return std::string(serial);
}

SerialPortError SerialPort::failureOf(int result) const {
    return library_->failure(result, "the serial-port library");
}

}  // namespace kelvaro
