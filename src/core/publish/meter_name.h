// The name a meter publishes under: its MQTT topic level, its InfluxDB tag and its queues'
// folders. The user's own when given; otherwise one that differs between meters and stays the
// same across restarts, so that two meters never write into one series.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

struct MeterName {
    enum class Origin { given, usbSerialNumber, portPath };

    std::string name;
    Origin origin = Origin::given;
    std::string portName;  // the port it was made for
    bool operator==(const MeterName&) const = default;
};

// The name given, kept as it is; else "usb-SERIAL" from the serial number of the port's USB
// adapter, which follows the adapter whatever name the system gives its port; else the port's
// whole path, made a topic level ("/dev/ttyUSB0" is "ttyUSB0", "/srv/a/ttyUSB0"
// "srv_a_ttyUSB0", "\\.\COM12" "COM12").
MeterName meterName(std::string_view given, std::string_view portName,
                    const std::optional<std::string>& usbSerialNumber);

// "usb-A10K3Z9Q, the serial number of the USB adapter of /dev/ttyUSB0", "srv_a_ttyUSB0, made
// from the port's path /srv/a/ttyUSB0", "bench3, as given".
std::string meterNameText(const MeterName& meter);

// "Publishing as " and the name's text, as the recorder and the window say it at the start.
std::string publishingAsText(const MeterName& meter);

// "Still sending what waits under " and the name's text: a window connected to another port
// publishes under that port's name, while the queues of the name before empty.
std::string stillSendingText(const MeterName& meter);

}  // namespace kelvaro
