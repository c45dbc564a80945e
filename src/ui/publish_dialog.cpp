/*
 * Fills a form from the given settings and secrets, and hands what the fields then hold to the
 * apply_ callback when the user confirms. The callback's answer decides: an empty string closes
 * the dialog as accepted, and a text is shown above the buttons while the entries stay for another
 * try. Secrets travel apart from the settings the whole way, both in and out.
 */
#include "publish_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"

namespace kelvaro::ui {

namespace {

// The hint is a placeholder, seen while the field is empty and not part of text(), so a field left
// empty reads back as empty.
QLineEdit* field(const std::string& text, const QString& hint, QWidget* parent) {
    auto* line = new QLineEdit(qtext(text), parent);
    line->setPlaceholderText(hint);
    line->setMinimumWidth(360);
    return line;
}

// Spaces around a pasted address are dropped, and a field of spaces alone counts as empty.
std::string textOf(const QLineEdit* line) {
    return line->text().trimmed().toStdString();
}

}  // namespace

PublishDialog::PublishDialog(const PublishSettings& settings, const PublishSecrets& secrets,
                             const std::string& defaultMeterName, Apply apply, QWidget* parent)
    : QDialog(parent),
      apply_(std::move(apply)),
      mqttUrl_(field(settings.mqttUrl, "mqtt://HOST[:PORT] or mqtts://HOST[:PORT]", this)),
      mqttUser_(field(settings.mqttUser, "none", this)),
      mqttPassword_(field(secrets.mqttPassword, "kept in the desktop's keyring", this)),
      mqttCa_(field(settings.mqttCaFile, "the system's authorities", this)),
      mqttPrefix_(field(settings.mqttPrefix, "kelvaro", this)),
      device_(field(settings.device, qtext(defaultMeterName), this)),
      discovery_(new QCheckBox("Announce the meter to Home Assistant", this)),
      version5_(new QCheckBox("Speak MQTT 5 (3.1.1 otherwise)", this)),
      influxUrl_(field(settings.influxUrl, "http://HOST:8086/write?db=NAME", this)),
      influxToken_(field(secrets.influxToken, "kept in the desktop's keyring", this)),
      problem_(new QLabel(this)) {
    setWindowTitle("Publish");
    mqttPassword_->setEchoMode(QLineEdit::Password);
    influxToken_->setEchoMode(QLineEdit::Password);
    discovery_->setChecked(settings.discovery);
    version5_->setChecked(settings.mqtt5);
    problem_->setWordWrap(true);
    // The message is shown letter for letter; by default a label would render text that looks like
    // markup.
    problem_->setTextFormat(Qt::PlainText);
    problem_->setStyleSheet("color: #C62828");
    problem_->hide();
    auto* form = new QFormLayout;
    form->addRow("MQTT broker", mqttUrl_);
    form->addRow("Login", mqttUser_);
    form->addRow("Password", mqttPassword_);
    form->addRow("Authority (PEM)", mqttCa_);
    form->addRow("Topic prefix", mqttPrefix_);
    form->addRow("Meter's name", device_);
    form->addRow("", discovery_);
    form->addRow("", version5_);
    form->addRow("InfluxDB write URL", influxUrl_);
    form->addRow("Token", influxToken_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A new caption leaves the button its accept role, so pressing it still emits accepted.
    buttons->button(QDialogButtonBox::Ok)->setText("Publish");
    // Goes to tryToApply() rather than accept(), so that settings which are refused do not close
    // the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &PublishDialog::tryToApply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Every reading also goes to these servers, as kelvaro-cli record "
        "sends it. Leave an address empty to publish nothing there.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// Starts from a default PublishSettings, not from the one the constructor was given: a setting
// without a line here comes back at its default.
PublishSettings PublishDialog::settings() const {
    PublishSettings settings;
    settings.mqttUrl = textOf(mqttUrl_);
    settings.mqttUser = textOf(mqttUser_);
    settings.mqttCaFile = textOf(mqttCa_);
    // An empty prefix becomes the name its hint shows, while an empty meter's name stays empty: "
    // " gives "kelvaro", "home " gives "home".
    settings.mqttPrefix = textOf(mqttPrefix_).empty() ? "kelvaro" : textOf(mqttPrefix_);
    settings.device = textOf(device_);
    settings.discovery = discovery_->isChecked();
    settings.mqtt5 = version5_->isChecked();
    settings.influxUrl = textOf(influxUrl_);
    return settings;
}

// Taken untrimmed, unlike the settings, as a space may belong to a password. The braces fill
// PublishSecrets by position, so the order matters.
PublishSecrets PublishDialog::secrets() const {
    return {mqttPassword_->text().toStdString(), influxToken_->text().toStdString()};
}

// Each try replaces the last problem, and an empty answer also hides its line. apply_ may run
// several times in one dialog.
void PublishDialog::tryToApply() {
    const QString problem = apply_(settings(), secrets());
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    if (problem.isEmpty()) {
        accept();
    }
}

}  // namespace kelvaro::ui
