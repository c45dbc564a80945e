// The name a meter publishes under when the user gives none: two meters never share it, a
// restart keeps it, and it serves as a topic level and a tag as it stands.
#include <gtest/gtest.h>

#include <set>

#include "publish/meter_name.h"
#include "publish/publish_settings.h"

namespace kelvaro {
namespace {

struct NameCase {
    const char* given;
    const char* port;
    std::optional<std::string> usbSerial;
    const char* name;
    const char* text;
};

const NameCase nameCases[] = {
    {"bench1", "/dev/ttyUSB0", "A10K3Z9Q", "bench1", "bench1, as given"},
    {"", "/dev/ttyUSB0", "A10K3Z9Q", "usb-A10K3Z9Q",
     "usb-A10K3Z9Q, the serial number of the USB adapter of /dev/ttyUSB0"},
    {"", "/dev/ttyUSB3", "FT 23/x#+", "usb-FT_23_x__",
     "usb-FT_23_x__, the serial number of the USB adapter of /dev/ttyUSB3"},
    // A library that answers nothing, or an empty text, leaves the path to name the meter.
    {"", "/dev/ttyUSB0", "", "ttyUSB0", "ttyUSB0, made from the port's path /dev/ttyUSB0"},
    {"", "/dev/ttyUSB0", std::nullopt, "ttyUSB0",
     "ttyUSB0, made from the port's path /dev/ttyUSB0"},
    {"", "/srv/a/ttyUSB0", std::nullopt, "srv_a_ttyUSB0",
     "srv_a_ttyUSB0, made from the port's path /srv/a/ttyUSB0"},
    {"", "/dev/serial/by-id/usb-Kelvaro #1+", std::nullopt, "serial_by-id_usb-Kelvaro__1_",
     "serial_by-id_usb-Kelvaro__1_, made from the port's path /dev/serial/by-id/usb-Kelvaro #1+"},
    {"", "COM3", std::nullopt, "COM3", "COM3, made from the port's path COM3"},
    {"", "\\\\.\\COM12", std::nullopt, "COM12", "COM12, made from the port's path \\\\.\\COM12"},
    {"", "/dev/", std::nullopt, "meter", "meter, made from the port's path /dev/"},
    {"", "", std::nullopt, "meter", "meter, as no port is chosen"},
};

TEST(MeterName, IsTheOneGivenElseTheAdaptersElseThePortsPath) {
    for (const NameCase& c : nameCases) {
        const MeterName meter = meterName(c.given, c.port, c.usbSerial);
        EXPECT_EQ(meter.name, c.name) << c.port;
        EXPECT_EQ(meterNameText(meter), c.text) << c.port;
        // A default name is one the user could have given: a topic level, a plain tag value.
        PublishSettings settings;
        settings.device = meter.name;
        EXPECT_NO_THROW(checkPublishSettings(settings)) << meter.name;
    }
}

// The case of two meters whose ports have the same last name: they must not share a series.
TEST(MeterName, DiffersBetweenPortsOfOneLastNameInTwoFolders) {
    std::set<std::string> names;
    for (const char* port : {"/srv/a/ttyUSB0", "/srv/b/ttyUSB0", "/dev/ttyUSB0"}) {
        names.insert(meterName("", port, std::nullopt).name);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_NE(meterName("", "/dev/ttyUSB0", "A1").name, meterName("", "/dev/ttyUSB0", "B2").name);
}

TEST(MeterName, IsSaidAtTheStartAndWhileItsQueuesEmpty) {
    const MeterName meter = meterName("", "/dev/ttyACM0", "K-0042");
    EXPECT_EQ(publishingAsText(meter),
              "Publishing as usb-K-0042, the serial number of the USB adapter of /dev/ttyACM0");
    EXPECT_EQ(stillSendingText(meter),
              "Still sending what waits under usb-K-0042, the serial number of the USB adapter "
              "of /dev/ttyACM0");
}

}  // namespace
}  // namespace kelvaro
