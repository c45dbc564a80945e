// Timestamp texts. The hour is written 01 to 24: the hour that begins at midnight is 24.
#pragma once

#include <string>

#include "text/local_time.h"

namespace kelvaro {

// "yyyy-MM-dd kk.mm.ss", used in the trace.
std::string traceTimestamp(const LocalTime& time);

// "yyyy-MM-dd kk.mm", used in export file names.
std::string exportTimestamp(const LocalTime& time);

}  // namespace kelvaro
