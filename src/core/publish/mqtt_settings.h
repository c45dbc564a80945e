// Where and how the MQTT sink publishes: the broker from a URL (mqtt://HOST[:PORT], or
// mqtts://HOST[:PORT] over TLS), the login, the topics' prefix and the meter's name.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

struct MqttSettings {
    std::string host;
    int port = 1883;
    bool tls = false;
    std::string caFile;  // empty: the system's authorities
    std::string user;    // empty: no login
    std::string password;
    std::string prefix = "kelvaro";
    std::string device;
    bool discovery = true;
    bool version5 = false;  // MQTT 5; 3.1.1 otherwise

    // "127.0.0.1:1883", "[::1]:8883": the broker as the sink names it in what it says.
    std::string broker() const;
};

// Takes the broker from the URL. Throws std::invalid_argument with a message a user can act
// on, the URL in it without its secrets: "--mqtt "http://x": the scheme is not mqtt:// or
// mqtts://".
void takeMqttUrl(std::string_view url, MqttSettings& settings);

// Throws std::invalid_argument for a prefix that would make no topic of its own (empty, with
// the wildcards + or #, or a / at either end), or one of the broker's own topics ($SYS).
void checkTopicPrefix(std::string_view prefix);

}  // namespace kelvaro
