// A port of libserialport, chosen by name; the handle is freed with the object.
#pragma once

#include <memory>
#include <string>

#include "serial/port.h"
#include "serial/serial_library.h"
#include "serial/serial_port_error.h"

namespace kelvaro {

class SerialPort : public Port {
  public:
    // Throws SerialPortError when the library has no port of that name.
    SerialPort(std::shared_ptr<const SerialLibrary> library, const std::string& name);
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort() override;

    std::string name() const override;
    // Opens and claims the port for this program alone; another holder is refused with the
    // system's "busy", as the library refuses a line held in exclusive mode.
    void open() override;

    SerialPortError failureOf(int result) const override;

    bool close() override;
    void configure(const LineSettings& settings) override;
    int inputWaiting() override;
    std::size_t nonblockingRead(std::span<std::uint8_t> into) override;
    std::optional<int> readableDescriptor() const override;
    std::optional<std::string> usbSerialNumber() const override;

  private:
    std::shared_ptr<const SerialLibrary> library_;
    sp_port* port_ = nullptr;
    bool open_ = false;
    bool exclusive_ = false;  // the line's exclusive mode is ours to let go
};

}  // namespace kelvaro
