// When the window drains the port: it sleeps on the port's descriptor until bytes come, and
// never spins on a descriptor that stays readable.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "drain_waker.h"

namespace kelvaro::ui {

namespace {

// Both ends of a pipe, closed with the test: the read end stands in for the port.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        closeWriter();
        if (read >= 0) {
            close(read);
        }
    }
    void send() const { QCOMPARE(::write(write, "A", 1), 1); }
    void closeWriter() {
        if (write >= 0) {
            close(write);
            write = -1;
        }
    }
};

// Runs the event loop for a while, whatever comes.
void runFor(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

constexpr int longWaitMs = 60'000;

}  // namespace

class DrainWakerTest : public QObject {
    Q_OBJECT

  private slots:
    // With nothing sent nothing wakes it; bytes sent bring a drain, and until it is told again
    // the descriptor is not watched.
    void sleepsUntilBytesArrive() {
        Pipe port;
        DrainWaker waker;
        QSignalSpy drains(&waker, &DrainWaker::drainDue);
        waker.follow(port.read, 20);
        QVERIFY(waker.waitsOnInput());
        runFor(300);
        QCOMPARE(drains.count(), 0);

        port.send();
        QVERIFY(drains.wait(longWaitMs));
        runFor(200);  // the byte is still there, and no drain was asked for since
        QCOMPARE(drains.count(), 1);

        char byte = 0;
        QCOMPARE(read(port.read, &byte, 1), 1);
        waker.follow(port.read, 20);
        port.send();
        QVERIFY(drains.wait(longWaitMs));
    }

    // A poll that read the port leaves no drain due: the bytes that came before it wake
    // nothing more, and the next ones bring a drain.
    void aPortReadByThePollIsNotDrainedAgain() {
        Pipe port;
        DrainWaker waker;
        QSignalSpy drains(&waker, &DrainWaker::drainDue);
        waker.follow(port.read, 200);
        port.send();
        QTRY_VERIFY_WITH_TIMEOUT(waker.timer()->isActive(), longWaitMs);  // a drain is due

        char byte = 0;
        QCOMPARE(read(port.read, &byte, 1), 1);  // the poll
        waker.drained();
        waker.follow(port.read, 200);
        runFor(400);
        QCOMPARE(drains.count(), 0);

        port.send();
        QVERIFY(drains.wait(longWaitMs));
    }

    // A descriptor that stays readable (a device hung up: end of file forever) is drained no
    // more often than the interval, as with no descriptor at all.
    void aHungUpDescriptorWakesItAtTheIntervalAtMost() {
        Pipe port;
        port.closeWriter();
        DrainWaker waker;
        int drains = 0;
        connect(&waker, &DrainWaker::drainDue, &waker, [&] {
            ++drains;
            waker.follow(port.read, 50);
        });
        waker.follow(port.read, 50);
        QElapsedTimer elapsed;
        elapsed.start();
        runFor(500);
        QVERIFY(drains > 0);
        QVERIFY2(drains <= elapsed.elapsed() / 50 + 1, qPrintable(QString::number(drains)));
    }

    // A port replaced (closed, reopened) is watched in its place; the old one wakes nothing.
    void followsTheDescriptorItIsGiven() {
        Pipe before;
        Pipe after;
        DrainWaker waker;
        QSignalSpy drains(&waker, &DrainWaker::drainDue);
        waker.follow(before.read, 20);
        waker.follow(after.read, 20);
        before.send();
        runFor(300);
        QCOMPARE(drains.count(), 0);
        after.send();
        QVERIFY(drains.wait(longWaitMs));
    }

    // No descriptor (no port, Windows): a drain at every interval, and one comes again when a
    // descriptor is taken away.
    void withoutADescriptorDrainsOnATimer() {
        Pipe port;
        DrainWaker waker;
        QSignalSpy drains(&waker, &DrainWaker::drainDue);
        waker.follow(std::nullopt, 10);
        QVERIFY(!waker.waitsOnInput());
        QVERIFY(drains.wait(longWaitMs));
        QVERIFY(drains.wait(longWaitMs));

        waker.follow(port.read, 10);
        waker.follow(std::nullopt, 10);
        const int before = drains.count();
        QVERIFY(drains.wait(longWaitMs));
        QVERIFY(drains.count() > before);

        waker.stop();
        const int stopped = drains.count();
        runFor(100);
        QCOMPARE(drains.count(), stopped);
    }
};

}  // namespace kelvaro::ui

QTEST_MAIN(kelvaro::ui::DrainWakerTest)
#include "drain_waker_test.moc"
