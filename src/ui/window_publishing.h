// "Publish…" in the window: every reading stored goes to the MQTT broker and the InfluxDB
// server that the publishing settings name, through their queues, beside the journal and a
// recording; what they say of themselves is shown in the status.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/acquisition_loop.h"
#include "publish/meter_name.h"
#include "publish/publish_settings.h"
#include "publish/reading_sink.h"

namespace kelvaro::ui {

class WindowPublishing : public FrameListener {
  public:
    // The sinks keep their queues in folders of their own under queues.
    explicit WindowPublishing(std::filesystem::path queues) : queues_(std::move(queues)) {}

    // Replaces the sinks by those the settings ask for (none when they name no server), which
    // publish under the meter's name. Throws std::invalid_argument, FileError or
    // SinkSettingsError; nothing is published then.
    void apply(const PublishSettings& settings, const PublishSecrets& secrets,
               const MeterName& meter);
    const PublishSettings& settings() const { return settings_; }
    const MeterName& meter() const { return meter_; }
    bool publishing() const { return !sinks_.empty(); }

    // A meter named by default takes the name of the port now connected, so that two meters
    // never publish as one. The sinks of the name before go on until their servers have what
    // waits in their queues; a sink that cannot be made again stops, and the status says why.
    void follow(const MeterName& meter, const PublishSecrets& secrets);
    // Lets go the sinks of a name before once nothing waits in them.
    void dropDrained();

    // A sink whose queue cannot keep a reading stops, and the status says why.
    void frameStored(const FrameRecords& records, const LocalTime& pollTime) override;

    // " · MQTT ✓ · InfluxDB: 12 waiting", to follow the status; empty without sinks.
    std::string statusWords() const;
    // "Publishing as NAME, …", then a line a sink: "MQTT: broker 127.0.0.1:1883 unreachable
    // (Connection refused); …".
    std::string statusDetail() const;

  private:
    std::filesystem::path queues_;
    PublishSettings settings_;
    MeterName meter_;
    using Sinks = std::vector<std::unique_ptr<ReadingSink>>;
    struct Draining {
        MeterName meter;
        Sinks sinks;
    };

    void replaceSinks(const PublishSettings& settings, const PublishSecrets& secrets,
                      const MeterName& meter);

    Sinks sinks_;
    std::vector<Draining> draining_;    // the sinks of names before, until they have sent all
    std::vector<std::string> stopped_;  // why a sink stopped: "MQTT: …"
};

}  // namespace kelvaro::ui
