/*
 * Reads the broker out of a URL and checks the topic prefix, refusing bad input with an exception
 * that names the option at fault. The URL is cut down step by step: the scheme sets TLS and a
 * default port, then whatever is not a host and port is refused, and a port that is given replaces
 * the default. The host is stored last, once all checks have passed.
 */
#include "publish/mqtt_settings.h"

#include <stdexcept>

#include "publish/url_without_secrets.h"
#include "text/whole_number.h"

namespace kelvaro {

namespace {

// The URL goes through urlWithoutSecrets first, since a refused one may hold a password.
[[noreturn]] void refuse(std::string_view url, const std::string& why) {
    throw std::invalid_argument("--mqtt \"" + urlWithoutSecrets(url) + "\": " + why);
}

}  // namespace

// An IPv6 address has colons of its own, so it is put in brackets to keep the port apart.
std::string MqttSettings::broker() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// The scheme must be in lower case. A URL refused after the scheme leaves tls and port already
// changed, but host as it was.
void takeMqttUrl(std::string_view url, MqttSettings& settings) {
    std::string_view rest;
    if (url.starts_with("mqtt://")) {
        settings.tls = false;
        settings.port = 1883;
        rest = url.substr(7);
    } else if (url.starts_with("mqtts://")) {
        settings.tls = true;
        settings.port = 8883;
        rest = url.substr(8);
    } else {
        refuse(url, "the scheme is not mqtt:// or mqtts://");
    }
    // One closing slash is forgiven; a second one is refused below as a path.
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) {
        refuse(url,
               "the URL takes no login: a login goes in --mqtt-user, its password in the file "
               "of --mqtt-password-file or in KELVARO_MQTT_PASSWORD");
    }
    if (rest.find_first_of("/?#@") != std::string_view::npos) {
        refuse(url, "only HOST[:PORT] follows the scheme (a login goes in --mqtt-user)");
    }
    std::string_view host = rest;
    std::string_view port;
    if (rest.starts_with("[")) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            refuse(url, "the address in [ ] is not closed");
        }
        // For "[::1]:8883" the bracket closes at 4: the host is "::1", what comes after is ":8883"
        // and the port "8883".
        host = rest.substr(1, close - 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && !after.starts_with(":")) {
            refuse(url, "only :PORT may follow the address in [ ]");
        }
        port = after.empty() ? after : after.substr(1);
        if (after == ":") {
            refuse(url, "the port after : is missing");
        }
    } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        // The last colon parts host and port, so an IPv6 address has to come in brackets.
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (port.empty()) {
            refuse(url, "the port after : is missing");
        }
    }
    if (host.empty()) {
        refuse(url, "the broker's host is missing");
    }
    // With no port in the URL, the scheme's default set above stays.
    if (!port.empty()) {
        const auto number = parseWholeNumber<int>(port);
        if (!number || *number < 1 || *number > 65535) {
            refuse(url, "the port \"" + std::string(port) + "\" is not a number from 1 to 65535");
        }
        settings.port = *number;
    }
    settings.host = std::string(host);
}

void checkTopicPrefix(std::string_view prefix) {
    // The broker publishes there itself ($SYS/…) and takes nothing a client publishes.
    if (prefix.starts_with('$')) {
        throw std::invalid_argument("--mqtt-prefix \"" + std::string(prefix) +
                                    "\": a prefix may not begin with $: topics that begin with $ "
                                    "are the broker's own, where no client publishes");
    }
    // The test for empty comes first because front() and back() need at least one character. A
    // zero byte is refused since the sink hands topics to the library as C strings, which would
    // end there.
    if (prefix.empty() || prefix.find_first_of("+#") != std::string_view::npos ||
        prefix.front() == '/' || prefix.back() == '/' ||
        prefix.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("--mqtt-prefix \"" + std::string(prefix) +
                                    "\": a prefix is one or more topic levels, without + or # "
                                    "and without / at either end");
    }
}

}  // namespace kelvaro
