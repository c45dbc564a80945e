// "Publish…" in the window, against Debian's Mosquitto on a loopback port: settings that serve
// send every reading stored and say so in the status; settings that cannot serve keep the
// dialog open with why; the secrets stay out of the settings file.
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "acquisition/frame_parser.h"
#include "app_bar.h"
#include "bodies/connection.h"
#include "elided_label.h"
#include "frames_text.h"
#include "mqtt_broker.h"
#include "my_home_page.h"
#include "publish/queued_reading.h"
#include "publish_dialog.h"
#include "remembered_settings.h"
#include "store/reading.h"
#include "ui_test_environment.h"

namespace kelvaro::ui {

namespace {

FrameRecords decoded(const std::string& frame) {
    FrameRecords records{};
    decodeFrame(std::vector<std::uint8_t>(frame.begin(), frame.end()), records);
    return records;
}

// A window whose sinks keep their queues in a folder of the test's.
struct PublishingWindow {
    QTemporaryDir folder;
    test::UiTestEnvironment env;
    std::unique_ptr<MyHomePage> page;

    PublishingWindow() {
        env.environment.queues = folder.filePath("queues").toStdString();
        page = std::make_unique<MyHomePage>(env.environment);
        page->show();
    }
};

}  // namespace

class PublishWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // No desktop's keyring is reached from a test: nothing is written in a developer's own.
    void initTestCase() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"); }

    void aBrokerChosenInTheDialogGetsEveryReading() {
        PublishingWindow window;
        MyHomePage& page = *window.page;
        test::MosquittoBroker broker(
            std::filesystem::path(window.folder.filePath("broker").toStdString()));
        test::MqttSubscriber subscriber(broker.port(), {"kelvaro/#"});
        PublishDialog* dialog = page.askWhereToPublish();
        dialog->mqttUrlField()->setText(QString::fromStdString(broker.url()));
        dialog->tryToApply();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(page.publishing().publishing());
        page.publishing().frameStored(decoded(test::starFrameText), {2024, 5, 2, 14, 3, 7, 120});
        page.publishing().frameStored(decoded(test::deltaFrameText), {2024, 5, 2, 14, 3, 8, 120});
        QVERIFY(subscriber.waitUntil(
            [](const auto& messages) {
                return std::count_if(messages.begin(), messages.end(),
                                     [](const auto& m) { return m.topic.ends_with("/sum"); }) == 2;
            },
            test::childWaitSeconds));
        QCOMPARE(QString::fromStdString(subscriber.messages()[1].topic),
                 QString("kelvaro/meter/phase1"));
        QTRY_VERIFY_WITH_TIMEOUT(
            page.appBar()->statusLine()->toolTip().contains(" \u00B7 MQTT \u2713"),
            test::eventTimeoutMs);
    }

    // A meter the user does not name publishes under its USB adapter's serial number, said in
    // the dialog and the status; connected to another port, under that port's name. A name the
    // user gave stays whatever the port.
    void theMetersNameIsTheAdaptersAndFollowsThePortUnlessGiven_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("afterTheSwitch");
        QTest::newRow("by default") << ""
                                    << "usb-K-0042"
                                    << "ttyUSB1";
        QTest::newRow("given") << "bench3"
                               << "bench3"
                               << "bench3";
    }

    void theMetersNameIsTheAdaptersAndFollowsThePortUnlessGiven() {
        QFETCH(QString, given);
        QFETCH(QString, first);
        QFETCH(QString, afterTheSwitch);
        PublishingWindow window;
        MyHomePage& page = *window.page;
        window.env.backend.log->usbSerials["/dev/ttyUSB0"] = "K-0042";
        QSignalSpy built(&page, &MyHomePage::built);
        QTRY_VERIFY_WITH_TIMEOUT(!built.isEmpty(), test::eventTimeoutMs);
        auto* screen = qobject_cast<Connection*>(page.currentBody());
        QVERIFY(screen);
        screen->connectButton()->click();
        QVERIFY(window.env.selected.isConnected);

        test::MosquittoBroker broker(
            std::filesystem::path(window.folder.filePath("broker").toStdString()));
        test::MqttSubscriber subscriber(broker.port(), {"kelvaro/+/phase1"});
        PublishDialog* dialog = page.askWhereToPublish();
        QCOMPARE(dialog->meterNameField()->placeholderText(),
                 QString("usb-K-0042, the serial number of the USB adapter of /dev/ttyUSB0"));
        dialog->mqttUrlField()->setText(QString::fromStdString(broker.url()));
        dialog->meterNameField()->setText(given);
        dialog->tryToApply();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const QString said = given.isEmpty()
                                 ? "Publishing as usb-K-0042, the serial number of the USB "
                                   "adapter of /dev/ttyUSB0"
                                 : "Publishing as bench3, as given";
        QVERIFY2(page.appBar()->statusLine()->toolTip().contains(said),
                 qPrintable(page.appBar()->statusLine()->toolTip()));
        page.publishing().frameStored(decoded(test::starFrameText), {2024, 5, 2, 14, 3, 7, 120});

        QComboBox* list = screen->portList();
        list->setCurrentIndex(list->findText("/dev/ttyUSB1"));
        emit list->activated(list->currentIndex());
        screen->connectButton()->click();
        QVERIFY(window.env.selected.isConnected);
        page.publishing().frameStored(decoded(test::deltaFrameText), {2024, 5, 2, 14, 3, 8, 120});
        QVERIFY(subscriber.waitUntil([](const auto& m) { return m.size() >= 2; },
                                     test::childWaitSeconds));
        // Each reading under the name of its port, the first one from the queue of the name
        // before: two clients, in either order.
        std::map<QString, QString> topicAt;
        for (const auto& message : subscriber.messages()) {
            const auto payload = nlohmann::json::parse(message.payload);
            topicAt[QString::fromStdString(payload["time"].get<std::string>().substr(11, 8))] =
                QString::fromStdString(message.topic);
        }
        QCOMPARE(topicAt["14:03:07"], "kelvaro/" + first + "/phase1");
        QCOMPARE(topicAt["14:03:08"], "kelvaro/" + afterTheSwitch + "/phase1");
        if (given.isEmpty()) {
            QVERIFY2(page.appBar()->statusLine()->toolTip().contains(
                         "Publishing as ttyUSB1, made from the port's path /dev/ttyUSB1"),
                     qPrintable(page.appBar()->statusLine()->toolTip()));
        }
    }

    void settingsThatCannotServeKeepTheDialogOpenWithWhy() {
        PublishingWindow window;
        MyHomePage& page = *window.page;
        PublishDialog* dialog = page.askWhereToPublish();
        dialog->show();
        dialog->mqttUrlField()->setText("http://broker.lab");
        dialog->tryToApply();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->problemLine()->isVisible());
        QCOMPARE(dialog->problemLine()->text(),
                 QString("--mqtt \"http://broker.lab\": the scheme is not mqtt:// or mqtts://"));
        QVERIFY(!page.publishing().publishing());
        dialog->close();
    }

    // A prefix of the broker's own topics is refused at once, not reported unreachable later;
    // a password typed in a URL is refused without being shown.
    void refusalsSayWhyWithoutTheSecret_data() {
        QTest::addColumn<QString>("mqtt");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("influx");
        QTest::addColumn<QString>("says");
        QTest::newRow("$SYS") << "mqtt://broker.lab"
                              << "$SYS"
                              << ""
                              << "--mqtt-prefix \"$SYS\": a prefix may not begin with $: topics "
                                 "that begin with $ are the broker's own, where no client "
                                 "publishes";
        QTest::newRow("login") << "mqtt://bench3:S3cret@broker.lab"
                               << ""
                               << ""
                               << "--mqtt \"mqtt://…@broker.lab\": the URL takes no login: a "
                                  "login goes in --mqtt-user, its password in the file of "
                                  "--mqtt-password-file or in KELVARO_MQTT_PASSWORD";
        QTest::newRow("p=") << ""
                            << ""
                            << "http://influx.lab:8086/write?db=lab&u=bench3&p=S3cret"
                            << "--influx \"http://influx.lab:8086/write?db=lab&u=bench3&p=…\": a "
                               "password or a token has no place in the URL: the token goes in "
                               "KELVARO_INFLUX_TOKEN (for InfluxDB 1.8 and later, USER:PASSWORD)";
    }
    void refusalsSayWhyWithoutTheSecret() {
        QFETCH(QString, mqtt);
        QFETCH(QString, prefix);
        QFETCH(QString, influx);
        QFETCH(QString, says);
        PublishingWindow window;
        MyHomePage& page = *window.page;
        PublishDialog* dialog = page.askWhereToPublish();
        dialog->show();
        dialog->mqttUrlField()->setText(mqtt);
        dialog->mqttPrefixField()->setText(prefix);
        dialog->influxUrlField()->setText(influx);
        dialog->tryToApply();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->problemLine()->isVisible());
        QCOMPARE(dialog->problemLine()->text(), says);
        QVERIFY(!page.publishing().publishing());
        dialog->close();
    }

    // A queue left damaged: what follows the damaged reading goes out, and the status says one
    // was lost.
    void aDamagedQueueIsSaidInTheStatus() {
        PublishingWindow window;
        MyHomePage& page = *window.page;
        const auto applied = [&](const std::string& url) {
            PublishDialog* dialog = page.askWhereToPublish();
            dialog->mqttUrlField()->setText(QString::fromStdString(url));
            dialog->tryToApply();
            return dialog->result() == QDialog::Accepted;
        };
        QVERIFY(applied("mqtt://127.0.0.1:" + std::to_string(test::freeLoopbackPort())));
        const LocalTime times[] = {
            {2024, 5, 2, 14, 3, 7, 120}, {2024, 5, 2, 14, 3, 8, 120}, {2024, 5, 2, 14, 3, 9, 120}};
        for (const LocalTime& time : times) {
            page.publishing().frameStored(decoded(test::starFrameText), time);
        }
        QVERIFY(applied(""));  // the queue is let go
        const std::filesystem::path queue =
            window.folder.filePath("queues/mqtt-meter").toStdString();
        std::filesystem::path segment;
        for (const auto& file : std::filesystem::directory_iterator(queue)) {
            if (file.path().extension() == ".queue" && file.file_size() > 0) {
                segment = file.path();
            }
        }
        std::string bytes;
        {
            std::ifstream in(segment, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::size_t second = bytes.find(
            encodeQueuedReading(storedReadingOf(decoded(test::starFrameText), times[1])));
        QVERIFY(second != std::string::npos);
        bytes[second + 3] = static_cast<char>(bytes[second + 3] ^ 0x5a);
        std::ofstream(segment, std::ios::binary | std::ios::trunc) << bytes;

        test::MosquittoBroker broker(
            std::filesystem::path(window.folder.filePath("broker").toStdString()));
        test::MqttSubscriber subscriber(broker.port(), {"kelvaro/meter/sum"});
        QVERIFY(applied(broker.url()));
        QVERIFY(subscriber.waitUntil([](const auto& messages) { return messages.size() >= 2; },
                                     test::childWaitSeconds));
        QTRY_VERIFY_WITH_TIMEOUT(
            page.appBar()->statusLine()->toolTip().contains(" \u00B7 MQTT \u2713, 1 lost"),
            test::eventTimeoutMs);
        // The word says nothing is held back; the last acknowledgement may still be on its way.
        QTRY_VERIFY_WITH_TIMEOUT(
            page.appBar()->statusLine()->toolTip().contains(
                "MQTT: connected; queue empty; the queue was damaged: 1 reading lost"),
            test::eventTimeoutMs);
        QCOMPARE(subscriber.messages().size(), std::size_t{2});
    }

    // A wrong password is not a stopped broker: the status line itself says which, in a few
    // words that fit, the server's own in the tooltip.
    void aRefusedLoginIsSaidInTheStatusLine() {
        PublishingWindow window;
        MyHomePage& page = *window.page;
        page.resize(1920, 600);
        test::MosquittoBroker broker(
            std::filesystem::path(window.folder.filePath("broker").toStdString()),
            {.user = "bench", .password = "right"});
        PublishSettings settings;
        settings.mqttUrl = broker.url();
        settings.mqttUser = "bench";
        page.publishing().apply(settings, {"wrong", ""}, {"bench1", MeterName::Origin::given, ""});
        page.publishing().frameStored(decoded(test::starFrameText), {2024, 5, 2, 14, 3, 7, 120});
        const ElidedLabel* status = page.appBar()->statusLine();
        QTRY_VERIFY2_WITH_TIMEOUT(
            status->text().endsWith(" \u00B7 MQTT: login refused \u00B7 1 waiting"),
            qPrintable(status->text()), test::eventTimeoutMs);
        page.appBar()->layout()->activate();
        QCOMPARE(status->shownText(), status->text());
        QVERIFY(status->fontMetrics().horizontalAdvance(status->shownText()) <=
                status->contentsRect().width());
        QVERIFY2(status->toolTip().contains(" refused the login (Connection Refused: not "
                                            "authorised.); tried again every 30 s; 1 reading "
                                            "waiting"),
                 qPrintable(status->toolTip()));
    }

    // The password goes to the keyring or nowhere: never to the settings file. A desktop with
    // no keyring (as here) keeps it for the run, and the status's tooltip says so.
    void thePasswordIsNeverInTheSettingsFile() {
        PublishingWindow window;
        MyHomePage& page = *window.page;
        test::MosquittoBroker broker(
            std::filesystem::path(window.folder.filePath("broker").toStdString()));
        PublishDialog* dialog = page.askWhereToPublish();
        dialog->mqttUrlField()->setText(QString::fromStdString(broker.url()));
        dialog->mqttPasswordField()->setText("correct horse battery");
        dialog->tryToApply();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QSettings settings(window.folder.filePath("kelvaro.ini"), QSettings::IniFormat);
        writeSettings(settings,
                      settingsOf(window.env.selected, FresnelShowFlags::instance(), page));
        QFile file(window.folder.filePath("kelvaro.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains(QByteArray::fromStdString(broker.url())));
        QVERIFY(!written.contains("correct horse"));
        QTRY_VERIFY_WITH_TIMEOUT(page.appBar()->statusLine()->toolTip().contains(
                                     "The password and the token are kept for this run only: "),
                                 test::eventTimeoutMs);
    }
};

}  // namespace kelvaro::ui

QTEST_MAIN(kelvaro::ui::PublishWindowTest)
#include "publish_window_test.moc"
