// Publishing settings that cannot serve, refused with a message a user can act on, word for
// word, that never repeats a password or a token typed where it has no place: messages reach
// terminals and logs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "publish/publish_settings.h"

namespace kelvaro {
namespace {

PublishSettings mqttTo(const std::string& url, const std::string& prefix = "kelvaro") {
    PublishSettings settings;
    settings.mqttUrl = url;
    settings.mqttPrefix = prefix;
    return settings;
}

PublishSettings influxTo(const std::string& url) {
    PublishSettings settings;
    settings.influxUrl = url;
    return settings;
}

TEST(PublishSettings, RefusalsSayWhyWithoutTheSecret) {
    const std::string mqttLogin =
        ": the URL takes no login: a login goes in --mqtt-user, its password in the file of "
        "--mqtt-password-file or in KELVARO_MQTT_PASSWORD";
    const std::string influxSecret =
        ": a password or a token has no place in the URL: the token goes in KELVARO_INFLUX_TOKEN "
        "(for InfluxDB 1.8 and later, USER:PASSWORD)";
    const std::string dollar =
        ": a prefix may not begin with $: topics that begin with $ are the broker's own, where "
        "no client publishes";
    PublishSettings named;
    named.device = "bench 3";
    PublishSettings plainWithCa = mqttTo("mqtt://broker.lab");
    plainWithCa.mqttCaFile = "lab-ca.pem";
    const struct {
        PublishSettings settings;
        std::string says;
    } cases[] = {
        {mqttTo("mqtt://bench3:S3cret@broker.lab"), "--mqtt \"mqtt://…@broker.lab\"" + mqttLogin},
        {mqttTo("mqtts://bench3:S3cret@broker.lab:8883/"),
         "--mqtt \"mqtts://…@broker.lab:8883/\"" + mqttLogin},
        {mqttTo("mqtt://bench3:S3cret@broker.lab:99999"),
         "--mqtt \"mqtt://…@broker.lab:99999\"" + mqttLogin},
        {mqttTo("http://bench3:S3cret@broker.lab"),
         "--mqtt \"http://…@broker.lab\": the scheme is not mqtt:// or mqtts://"},
        {mqttTo("bench3:S3cret@broker.lab"),
         "--mqtt \"…@broker.lab\": the scheme is not mqtt:// or mqtts://"},
        {mqttTo("mqtt://broker.lab/lab?password=S3cret"),
         "--mqtt \"mqtt://broker.lab/lab?password=…\": only HOST[:PORT] follows the scheme (a "
         "login goes in --mqtt-user)"},
        {mqttTo("mqtt://broker.lab:http"),
         "--mqtt \"mqtt://broker.lab:http\": the port \"http\" is not a number from 1 to 65535"},
        {influxTo("http://influx.lab:8086/write?db=lab&u=bench3&p=S3cret"),
         "--influx \"http://influx.lab:8086/write?db=lab&u=bench3&p=…\"" + influxSecret},
        {influxTo("http://influx.lab:8086/api/v2/write?org=lab&bucket=b&token=S3cret"),
         "--influx \"http://influx.lab:8086/api/v2/write?org=lab&bucket=b&token=…\"" +
             influxSecret},
        {influxTo("http://bench3:S3cret@influx.lab:8086/write?db=lab"),
         "--influx \"http://…@influx.lab:8086/write?db=lab\": a login has no place in the URL: "
         "the token goes in KELVARO_INFLUX_TOKEN"},
        {influxTo("http://influx.lab:8086/writ?db=lab&p=S3cret"),
         "--influx \"http://influx.lab:8086/writ?db=lab&p=…\": the path is neither /write "
         "(InfluxDB 1.x) nor /api/v2/write (2.x)"},
        {influxTo("influx.lab:8086/write?db=lab&P=S3cret"),
         "--influx \"influx.lab:8086/write?db=lab&P=…\": the scheme is not http:// or https://"},
        {influxTo("http://influx.lab/api/v2/write?org=lab&token=S3cret"),
         "--influx \"http://influx.lab/api/v2/write?org=lab&token=…\": a 2.x write URL names its "
         "organisation and bucket: /api/v2/write?org=NAME&bucket=NAME"},
        {mqttTo("mqtt://broker.lab", "$SYS"), "--mqtt-prefix \"$SYS\"" + dollar},
        {mqttTo("mqtt://broker.lab", "$share/lab"), "--mqtt-prefix \"$share/lab\"" + dollar},
        {mqttTo("mqtt://broker.lab", "lab/#"),
         "--mqtt-prefix \"lab/#\": a prefix is one or more topic levels, without + or # and "
         "without / at either end"},
        {named, "--device \"bench 3\": a meter's name takes letters, digits, - and _"},
        {plainWithCa, "--mqtt-ca goes with an mqtts:// broker"},
    };
    for (const auto& c : cases) {
        try {
            checkPublishSettings(c.settings);
            ADD_FAILURE() << "taken: " << c.says;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.says);
            EXPECT_EQ(std::string(e.what()).find("S3cret"), std::string::npos) << e.what();
        }
    }
}

// A prefix with a $ further on is a topic of the client's own.
TEST(PublishSettings, TakesADollarPastThePrefixsStart) {
    EXPECT_NO_THROW(checkPublishSettings(mqttTo("mqtt://broker.lab", "lab/$bench")));
}

}  // namespace
}  // namespace kelvaro
