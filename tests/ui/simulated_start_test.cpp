// The window as "kelvaro-tool --simulated" starts it: connected to the device simulated in this
// process, with no serial-port library and no port of the system, showing what it measures.
#include <QComboBox>
#include <QtTest>

#include <cstdlib>

#include "acquisition/frame_parser.h"
#include "app_bar.h"
#include "bodies/connection.h"
#include "bodies/data_blocks.h"
#include "bodies/data_body.h"
#include "elided_label.h"
#include "my_home_page.h"
#include "simulated_start.h"
#include "simulation/simulated_backend.h"
#include "simulation/wiring_name.h"
#include "ui_test_environment.h"
#include "views/data_phase.h"

namespace kelvaro::ui {

namespace {

// Drives the whole window against the meter simulated in this process, once per wiring, and checks
// the text on the data screen against values worked out separately. A fixed clock starts at this
// time and moves only when the test sets it, so each frame appears on demand. A second generator
// predicts each frame, decoded() turns it into records, and the test waits for the page to store
// the same ones. Only after the last frame are the mode line, the columns and the status line
// compared, through column() and listOf().
constexpr LocalTime switchedOn{2024, 5, 2, 14, 3, 7};

FrameRecords decoded(const std::string& frame) {
    FrameRecords records;
    decodeFrame(std::vector<std::uint8_t>(frame.begin(), frame.end()), records);
    return records;
}

// The whole array by default; a smaller count keeps only the first entries, so count 3 of five
// texts gives the first three.
template <std::size_t N>
QStringList listOf(const std::array<std::string, N>& values, qsizetype count = N) {
    QStringList list;
    for (const auto& value : values) {
        list << QString::fromStdString(value);
    }
    return list.mid(0, count);
}

// A block or column that is not found gives an empty list, so the comparison fails with a message
// instead of dereferencing null.
QStringList column(const QWidget& screen, const char* block, const char* name) {
    const auto* display = screen.findChild<DataDisplay*>(block);
    const auto* cells = display ? display->findChild<ColumnData*>(name) : nullptr;
    return cells ? cells->shownTexts() : QStringList{};
}

}  // namespace

class SimulatedStartTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Whatever reached for a serial-port library would fail to find one.
        qputenv("LIBSERIALPORT_PATH", "/nonexistent/no-serial-library");
    }

    void theDataScreenShowsEachFrameTheMeterWrites_data() {
        QTest::addColumn<QString>("wiring");
        QTest::addColumn<QString>("modeName");
        QTest::newRow("star") << "star"
                              << "Star";
        QTest::newRow("delta") << "delta"
                               << "Delta";
        QTest::newRow("mono") << "mono"
                              << "Monophase";
    }

    void theDataScreenShowsEachFrameTheMeterWrites() {
        QFETCH(QString, wiring);
        QFETCH(QString, modeName);
        const sim::Wiring simulated = sim::wiringNamed("--simulated", wiring.toStdString());
        FixedClock clock{switchedOn, 0};
        sim::SimulatedBackend backend(simulated, clock);
        SerialportSelected selected;
        const AppEnvironment environment{selected, backend, clock, KELVARO_BIN_DIR,
                                         KELVARO_BIN_DIR "/assets/config.json"};
        // Declared after the clock, the backend, the selection and the environment, so it is
        // destroyed before them.
        MyHomePage page(environment);
        const QString portName = "Simulated Kelvaro (" + wiring + ")";
        const auto* connection = qobject_cast<Connection*>(page.currentBody());
        QVERIFY(connection);
        QCOMPARE(connection->portList()->count(), 1);
        QCOMPARE(connection->portList()->currentText(), portName);

        connectToSimulated(page);
        QTRY_COMPARE_WITH_TIMEOUT(page.currentBody()->kind(), BodyKind::data, test::eventTimeoutMs);
        QVERIFY(selected.isConnected);
        const auto* data = qobject_cast<DataBody*>(page.currentBody());
        QVERIFY(data);

        // The meter writes only as the clock moves: each second, its next frame.
        sim::FrameGenerator meter(simulated, sim::SimulatedMeter::defaultPeriodMs,
                                  sim::SimulatedMeter::defaultSeed);
        // The generator above is separate from the backend's own; the comparisons hold only if the
        // same wiring, period and seed give both the same sequence.
        FrameRecords expected{};
        for (int second = 1; second <= 3; ++second) {
            // One call a second, since each call moves the prediction on by a frame; a skipped or
            // extra call would shift every later comparison.
            expected = decoded(meter.nextFrame());
            clock.set(laterBy(switchedOn, second), second * 1000);
            // Waiting for the exact count before the clock moves again keeps the page and the
            // prediction in step.
            QTRY_COMPARE_WITH_TIMEOUT(page.acquisition().framesStored(),
                                      static_cast<std::uint64_t>(second), test::eventTimeoutMs);
            // The emptiness check comes first because back() needs an element. Record 0 is phase 1
            // and record 3 the sum.
            QTRY_VERIFY_WITH_TIMEOUT(!page.phases().sum.empty() &&
                                         page.phases().phase1.back() == expected[0] &&
                                         page.phases().sum.back() == expected[3],
                                     test::eventTimeoutMs);
        }
        QCOMPARE(page.acquisition().rejected().total(), std::uint64_t{0});

        QTRY_COMPARE_WITH_TIMEOUT(data->modeLine()->text(), "<b>Mode : </b>" + modeName,
                                  test::eventTimeoutMs);
        const char* const blocks[] = {"Phase 1", "Phase 2", "Phase 3", "Sum Phases"};
        // Numbers run from 1 while the arrays run from 0: number 4 takes expected[3] and "Sum
        // Phases".
        for (int number = 1; number <= 4; ++number) {
            const DataPhase shown = updateDataPhase(expected[number - 1], number);
            QTRY_COMPARE_WITH_TIMEOUT(column(*data, blocks[number - 1], "instant"),
                                      listOf(shown.instantTexts), test::eventTimeoutMs);
            if (number < 4) {
                // Delta compares five measures, the other wirings the first three; the sum block
                // is left out.
                QTRY_COMPARE_WITH_TIMEOUT(column(*data, blocks[number - 1], "measure"),
                                          listOf(shown.measureTexts, wiring == "delta" ? 5 : 3),
                                          test::eventTimeoutMs);
            }
        }
        // Three steps of a second from 14:03:07 make 14:03:10.
        QTRY_COMPARE_WITH_TIMEOUT(page.appBar()->statusLine()->text(),
                                  "Connected to " + portName + " · last frame 14:03:10",
                                  test::eventTimeoutMs);
    }
};

}  // namespace kelvaro::ui

int main(int argc, char** argv) {
    return kelvaro::test::runScreenTest<kelvaro::ui::SimulatedStartTest>(argc, argv);
}

#include "simulated_start_test.moc"
