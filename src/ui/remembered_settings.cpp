/*
 * Carries a run's settings between the QSettings store, the RememberedSettings struct and the live
 * window. readSettings takes each value back by itself, so one that does not read costs no other;
 * writeSettings mirrors it and must keep the same keys and text forms. On the way in,
 * applyBeforeWindow fills the connection and Fresnel state, and applyToWindow then works on the
 * finished window. settingsOf goes the other way and gathers the struct from what the run has now.
 */
#include "remembered_settings.h"

#include <algorithm>

#include "config/app_config.h"
#include "my_home_page.h"
#include "run_limits.h"
#include "text/whole_number.h"

namespace kelvaro::ui {

namespace {

// A missing key and a stored empty text both give nullopt, because toString() of a value that is
// not there is empty.
std::optional<std::string> textAt(const QSettings& settings, const char* key) {
    const QString value = settings.value(key).toString();
    return value.isEmpty() ? std::nullopt : std::optional(value.toStdString());
}

// A group of its own; no password or token is ever among them.
PublishSettings readPublishSettings(QSettings& settings) {
    // Until endGroup the keys below are looked up under "publish/"; a group left open would put
    // the caller's later keys, such as "geometry", in it too.
    settings.beginGroup("publish");
    PublishSettings publish;
    publish.mqttUrl = textAt(settings, "mqttUrl").value_or("");
    publish.mqttUser = textAt(settings, "mqttUser").value_or("");
    publish.mqttCaFile = textAt(settings, "mqttCaFile").value_or("");
    // Without a stored prefix the struct's own default stands, while the other texts fall back to
    // empty.
    publish.mqttPrefix = textAt(settings, "mqttPrefix").value_or(publish.mqttPrefix);
    publish.device = textAt(settings, "device").value_or("");
    publish.discovery = settings.value("discovery", true).toBool();
    publish.mqtt5 = settings.value("mqtt5", false).toBool();
    publish.influxUrl = textAt(settings, "influxUrl").value_or("");
    settings.endGroup();
    return publish;
}

void writePublishSettings(QSettings& settings, const PublishSettings& publish) {
    settings.beginGroup("publish");
    settings.remove("");
    // With any() false neither the texts nor the two flags are written. readSettings applies the
    // same test to what it reads.
    if (publish.any()) {
        for (const auto& [key, value] :
             {std::pair{"mqttUrl", publish.mqttUrl}, std::pair{"mqttUser", publish.mqttUser},
              std::pair{"mqttCaFile", publish.mqttCaFile},
              std::pair{"mqttPrefix", publish.mqttPrefix}, std::pair{"device", publish.device},
              std::pair{"influxUrl", publish.influxUrl}}) {
            // An empty text is not written. Read back, a missing key gives an empty text again,
            // except for mqttPrefix, which gets the struct's default.
            if (!value.empty()) {
                settings.setValue(key, QString::fromStdString(value));
            }
        }
        settings.setValue("discovery", publish.discovery);
        settings.setValue("mqtt5", publish.mqtt5);
    }
    settings.endGroup();
}

// A screen is stored under the text of its drawer entry, so the entries can change order without
// harm; a text no longer in the list gives nullopt.
std::optional<BodyKind> screenNamed(const std::string& name) {
    const auto entry = std::find_if(drawerEntries.begin(), drawerEntries.end(),
                                    [&](const DrawerEntry& e) { return e.text == name; });
    return entry == drawerEntries.end() ? std::nullopt : std::optional(entry->kind);
}

}  // namespace

// Both names are given here instead of coming from QCoreApplication, so the place does not depend
// on how the application object was set up. Changing either name would leave the earlier settings
// behind.
std::unique_ptr<QSettings> userSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Kelvaro",
                                       "Kelvaro Tool");
}

RememberedSettings readSettings(QSettings& settings) {
    RememberedSettings remembered;
    remembered.port = textAt(settings, "port");
    if (const auto speed = textAt(settings, "baudRate")) {
        try {
            remembered.baudRate = baudRateFromText(*speed);
        } catch (const ConfigError&) {
            // Not a speed the window takes: the configuration file's stands.
        }
    }
    // Both ends of the range are taken: "0" and "86400" are kept, while "-1" and "86401" leave the
    // period unset.
    if (const auto period = textAt(settings, "periodSeconds")) {
        const auto seconds = parseWholeNumber<std::int64_t>(*period);
        if (seconds && *seconds >= 0 && *seconds <= longestRememberedPeriodSeconds) {
            remembered.periodSeconds = seconds;
        }
    }
    if (const auto screen = textAt(settings, "screen")) {
        remembered.screen = screenNamed(*screen);
    }
    const QString shown = settings.value("fresnelShown").toString();
    // The length comes first because the three indexes below rely on it. "101" gives true, false,
    // true; "11" or "1x1" leaves the flags unset.
    if (shown.size() == 3 &&
        std::all_of(shown.begin(), shown.end(), [](QChar c) { return c == '0' || c == '1'; })) {
        remembered.fresnelShown = {shown[0] == '1', shown[1] == '1', shown[2] == '1'};
    }
    remembered.limits = textAt(settings, "limits");
    // Left unset when there is nothing to publish, as settingsOf does, so that the two structs
    // compare equal.
    if (const auto publish = readPublishSettings(settings); publish.any()) {
        remembered.publish = publish;
    }
    remembered.geometry = settings.value("geometry").toByteArray();
    return remembered;
}

void writeSettings(QSettings& settings, const RememberedSettings& remembered) {
    const auto put = [&](const char* key, const std::optional<QString>& value) {
        if (value) {
            settings.setValue(key, *value);
        } else {
            // A value unset in this run must also leave the store, or the next start would bring
            // back the older one.
            settings.remove(key);
        }
    };
    const auto text = [](const auto& value) -> std::optional<QString> {
        if (!value) {
            return std::nullopt;
        }
        // The branch is chosen at compile time: QString::number has no form for a std::string, so
        // a plain if would not compile.
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, std::string>) {
            return QString::fromStdString(*value);
        } else {
            return QString::number(*value);
        }
    };
    put("port", text(remembered.port));
    put("baudRate", text(remembered.baudRate));
    put("periodSeconds", text(remembered.periodSeconds));
    // This is the text that screenNamed looks for when the settings are read.
    put("screen", remembered.screen ? std::optional(QString::fromStdString(
                                          std::string(drawerEntryOf(*remembered.screen).text)))
                                    : std::nullopt);
    if (remembered.fresnelShown) {
        const auto& shown = *remembered.fresnelShown;
        // Each bool is formatted as a number, so true, false, true becomes "101", the form
        // readSettings accepts.
        settings.setValue("fresnelShown",
                          QString("%1%2%3").arg(shown[0]).arg(shown[1]).arg(shown[2]));
    }
    put("limits", text(remembered.limits));
    writePublishSettings(settings, remembered.publish.value_or(PublishSettings{}));
    settings.setValue("geometry", remembered.geometry);
    // Written out now and not at a later turn of the event loop, so the values survive if the
    // process is killed next.
    settings.sync();
}

void applyBeforeWindow(const RememberedSettings& remembered, SerialportSelected& selected,
                       FresnelShowFlags& flags) {
    // Port and speed are assigned even when nothing was remembered; the period and the flags then
    // keep the values they have.
    selected.rememberedPortName = remembered.port;
    selected.chosenBaudRate = remembered.baudRate;
    if (remembered.periodSeconds) {
        selected.periodSeconds = *remembered.periodSeconds;
    }
    if (remembered.fresnelShown) {
        flags.showPhase1 = (*remembered.fresnelShown)[0];
        flags.showPhase2 = (*remembered.fresnelShown)[1];
        flags.showPhase3 = (*remembered.fresnelShown)[2];
    }
}

void applyToWindow(const RememberedSettings& remembered, MyHomePage& page) {
    if (!remembered.geometry.isEmpty()) {
        page.restoreGeometry(remembered.geometry);
    }
    // Has to follow restoreGeometry, which would otherwise undo the fitting.
    page.fitToScreen();  // the first start's default size too, on a small laptop screen
    if (remembered.limits) {
        page.runLimits().setLimits(limitsOfText(*remembered.limits), page.runReadings().store());
    }
    if (remembered.screen) {
        page.chooseEntry(*remembered.screen);
    }
    if (remembered.publish) {
        page.publishAsBefore(*remembered.publish);
    }
}

RememberedSettings settingsOf(const SerialportSelected& selected, const FresnelShowFlags& flags,
                              const MyHomePage& page) {
    RememberedSettings remembered;
    remembered.port = selected.rememberedPortName;
    remembered.baudRate = selected.chosenBaudRate;
    remembered.periodSeconds = selected.periodSeconds;
    // With no body shown the screen stays unset, and writeSettings then removes the stored one.
    if (page.currentBody() != nullptr) {
        remembered.screen = page.currentBody()->kind();
    }
    remembered.fresnelShown = {flags.showPhase1, flags.showPhase2, flags.showPhase3};
    if (page.runLimits().any()) {
        remembered.limits = limitsText(page.runLimits().limits());
    }
    if (page.publishing().settings().any()) {
        remembered.publish = page.publishing().settings();
    }
    remembered.geometry = page.saveGeometry();
    return remembered;
}

}  // namespace kelvaro::ui
