// The sinks the publishing settings ask for, each with its queue in a folder of its own under
// queues ("mqtt-ttyACM0", "influx-ttyACM0"); what `record` and the window publish through.
// They publish under the meter's name (meterName), which the caller says at the start.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "publish/meter_name.h"
#include "publish/publish_settings.h"
#include "publish/reading_sink.h"

namespace kelvaro {

// Throws std::invalid_argument for settings that cannot serve (checkPublishSettings, a CA file
// that holds no certificate, a sink this build has not); FileError or SinkSettingsError when a
// queue cannot be opened.
std::vector<std::unique_ptr<ReadingSink>> makeReadingSinks(const PublishSettings& settings,
                                                           const PublishSecrets& secrets,
                                                           const MeterName& meter,
                                                           const std::filesystem::path& queues);

}  // namespace kelvaro
