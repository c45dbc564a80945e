// A reading as an outgoing queue keeps it: its bytes hold exactly what the store holds, so that
// a message made from it on a resend is the one made the first time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/reading.h"

namespace kelvaro {

std::string encodeQueuedReading(const StoredReading& reading);
// Nothing when the bytes are no reading this encoding wrote.
std::optional<StoredReading> decodeQueuedReading(std::string_view bytes);

}  // namespace kelvaro
