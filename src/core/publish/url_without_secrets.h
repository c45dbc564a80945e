// A URL as a message may show it: messages reach terminals and logs, and a URL typed with a
// password or a token in it must not take them there.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The URL with "…" for what stands before an "@" ahead of its path (a login, "user:password")
// and for the value of a query parameter that holds a secret (p, password, token):
// "mqtt://…@broker.lab", "http://influx.lab/write?db=lab&u=bench3&p=…".
std::string urlWithoutSecrets(std::string_view url);

}  // namespace kelvaro
