// The publishing sinks a record asks for, made from its options and the environment before the
// port is opened, so that bad settings end the command at once.
#pragma once

#include <memory>
#include <vector>

#include "publish/meter_name.h"
#include "publish/reading_sink.h"
#include "record_options.h"

namespace kelvaro::cli {

// They publish under the meter's name. Throws std::invalid_argument for settings that cannot
// serve: a password file that cannot be read, a CA file that does not parse, MQTT in a build
// without it; FileError or SinkSettingsError when a queue cannot be opened.
std::vector<std::unique_ptr<ReadingSink>> makeSinks(const RecordOptions& options,
                                                    const MeterName& meter);

}  // namespace kelvaro::cli
