#include "serial/serial_port.h"

#include "serial/serial_port_error.h"

namespace kelvaro {

namespace {

std::string failure(const char* call, int result) {
    return std::string(call) + " failed with result " + std::to_string(result);
}

// A line configuration of the library, freed on every way out.
class PortConfig {
  public:
    explicit PortConfig(const SerialLibrary& library) : library_(library) {
        const int result = library_.check(library_.api().newConfig(&config_));
        if (result < 0 || config_ == nullptr) {
            throw SerialPortError(failure("sp_new_config", result), 0);
        }
    }
    PortConfig(const PortConfig&) = delete;
    PortConfig& operator=(const PortConfig&) = delete;
    ~PortConfig() { library_.api().freeConfig(config_); }

    template <typename Value>
    void set(sp::SetConfigValue<Value> setter, int value) {
        library_.check(setter(config_, static_cast<Value>(value)));
    }
    const sp_port_config* get() const { return config_; }

  private:
    const SerialLibrary& library_;
    sp_port_config* config_ = nullptr;
};

}  // namespace

SerialPort::SerialPort(std::shared_ptr<const SerialLibrary> library, const std::string& name)
    : library_(std::move(library)) {
    const int result = library_->check(library_->api().getPortByName(name.c_str(), &port_));
    if (result < 0 || port_ == nullptr) {
        throw SerialPortError(failure("sp_get_port_by_name", result) + " for " + name, 0);
    }
}

SerialPort::~SerialPort() {
    library_->api().freePort(port_);
}

std::string SerialPort::name() const {
    const char* text = library_->api().getPortName(port_);
    return text ? text : "";
}

bool SerialPort::openForReading() {
    return library_->api().open(port_, SP_MODE_READ) == SP_OK;
}

void SerialPort::open() {
    const int result = library_->api().open(port_, SP_MODE_READ);
    if (result != SP_OK) {
        throw failureOf(result);
    }
}

SerialPortError SerialPort::failureOf(int result) const {
    try {
        library_->check(result);
    } catch (const SerialPortError& e) {
        return e;
    }
    return SerialPortError(failure("the serial-port library", result), 0);
}

bool SerialPort::close() {
    return library_->api().close(port_) == SP_OK;
}

void SerialPort::configure(const LineSettings& settings) {
    const sp::Api& api = library_->api();
    PortConfig config(*library_);
    config.set(api.setConfigBits, settings.bits);
    config.set(api.setConfigParity, settings.parity);
    config.set(api.setConfigStopbits, settings.stopBits);
    config.set(api.setConfigRts, settings.rts);
    config.set(api.setConfigDtr, settings.dtr);
    config.set(api.setConfigXonXoff, settings.xonXoff);
    config.set(api.setConfigBaudrate, settings.baudRate);
    library_->check(api.setConfig(port_, config.get()));
}

int SerialPort::inputWaiting() {
    return library_->api().inputWaiting(port_);
}

std::size_t SerialPort::nonblockingRead(std::span<std::uint8_t> into) {
    const int count =
        library_->check(library_->api().nonblockingRead(port_, into.data(), into.size()));
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

}  // namespace kelvaro
