/*
 * Chooses the name a meter publishes under and words it for the user. The given name comes first,
 * then the USB adapter's serial number, then the port's path. The origin is kept with the name,
 * and the texts use it to say where the name came from.
 */
#include "publish/meter_name.h"

namespace kelvaro {

namespace {

bool keptInALevel(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Works byte by byte: "a/b c" becomes "a_b_c", and a UTF-8 letter of two bytes becomes two
// underscores.
std::string levelOf(std::string_view text) {
    std::string level(text);
    for (char& c : level) {
        c = keptInALevel(c) ? c : '_';
    }
    return level;
}

// Every path of the system's own ports starts so: the rest tells them apart, and a port of
// /dev keeps the name it published under before names were made from the whole path.
std::string_view withoutDeviceFolder(std::string_view path) {
    // "/dev/ttyUSB0" becomes "ttyUSB0", and "\\.\COM3" becomes "COM3".
    for (const std::string_view folder : {"/dev/", "\\\\.\\"}) {
        if (path.starts_with(folder)) {
            path.remove_prefix(folder.size());
        }
    }
    // Leading separators would otherwise turn into underscores: "/tmp/x" ends as "tmp_x", not
    // "_tmp_x".
    while (path.starts_with('/') || path.starts_with('\\')) {
        path.remove_prefix(1);
    }
    return path;
}

}  // namespace

MeterName meterName(std::string_view given, std::string_view portName,
                    const std::optional<std::string>& usbSerialNumber) {
    const std::string port(portName);
    // A given name is taken as it stands, without levelOf.
    if (!given.empty()) {
        return {std::string(given), MeterName::Origin::given, port};
    }
    if (usbSerialNumber && !usbSerialNumber->empty()) {
        return {"usb-" + levelOf(*usbSerialNumber), MeterName::Origin::usbSerialNumber, port};
    }
    const std::string level = levelOf(withoutDeviceFolder(portName));
    // An empty port name, or one of separators alone, leaves nothing, and the name must not be
    // empty.
    return {level.empty() ? "meter" : level, MeterName::Origin::portPath, port};
}

std::string meterNameText(const MeterName& meter) {
    switch (meter.origin) {
        case MeterName::Origin::usbSerialNumber:
            return meter.name + ", the serial number of the USB adapter of " + meter.portName;
        case MeterName::Origin::portPath:
            if (meter.portName.empty()) {
                return meter.name + ", as no port is chosen";
            }
            return meter.name + ", made from the port's path " + meter.portName;
        // Leaves the switch for the shared ending below.
        case MeterName::Origin::given:
            break;
    }
    return meter.name + ", as given";
}

std::string publishingAsText(const MeterName& meter) {
    return "Publishing as " + meterNameText(meter);
}

std::string stillSendingText(const MeterName& meter) {
    return "Still sending what waits under " + meterNameText(meter);
}

}  // namespace kelvaro
