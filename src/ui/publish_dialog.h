// The "Publish…" dialog: the MQTT broker and the InfluxDB server the readings go to, as
// `kelvaro-cli record` takes them. Settings that cannot serve keep it open with the reason.
#pragma once

#include <QDialog>

#include <functional>

#include "publish/publish_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kelvaro::ui {

class PublishDialog : public QDialog {
    Q_OBJECT
  public:
    // apply takes the settings chosen and returns why they cannot serve, or nothing.
    using Apply = std::function<QString(const PublishSettings&, const PublishSecrets&)>;

    // defaultMeterName is what an empty "Meter's name" publishes as ("usb-A10K3Z9Q, the serial
    // number of the USB adapter of /dev/ttyUSB0"), shown in the empty field.
    PublishDialog(const PublishSettings& settings, const PublishSecrets& secrets,
                  const std::string& defaultMeterName, Apply apply, QWidget* parent = nullptr);

    PublishSettings settings() const;
    PublishSecrets secrets() const;

    QLineEdit* mqttUrlField() const { return mqttUrl_; }
    QLineEdit* mqttPasswordField() const { return mqttPassword_; }
    QLineEdit* mqttPrefixField() const { return mqttPrefix_; }
    QLineEdit* influxUrlField() const { return influxUrl_; }
    QLineEdit* meterNameField() const { return device_; }
    QLabel* problemLine() const { return problem_; }
    // Applies the settings; closes when they serve.
    void tryToApply();

  private:
    Apply apply_;
    QLineEdit* mqttUrl_;
    QLineEdit* mqttUser_;
    QLineEdit* mqttPassword_;
    QLineEdit* mqttCa_;
    QLineEdit* mqttPrefix_;
    QLineEdit* device_;
    QCheckBox* discovery_;
    QCheckBox* version5_;
    QLineEdit* influxUrl_;
    QLineEdit* influxToken_;
    QLabel* problem_;
};

}  // namespace kelvaro::ui
