#include "my_home_page.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "about_box.h"
#include "app_bar.h"
#include "bodies/connection.h"
#include "bodies/data_body.h"
#include "bodies/debug_body.h"
#include "bodies/fresnel_body.h"
#include "bodies/graph_body.h"
#include "bodies/recording_trace_body.h"
#include "bodies/trends_body.h"
#include "config/app_config.h"
#include "drawer.h"
#include "keyboard_rules.h"
#include "qt_text.h"
#include "quit_dialog.h"
#include "text/utf8_path.h"
#include "views/quit_texts.h"
#include "views/review_texts.h"

namespace kelvaro::ui {

namespace {

// A period too long for the platform's timer is held at the longest it allows.
int timerIntervalMs(std::int64_t periodSeconds) {
    return static_cast<int>(
        std::clamp<std::int64_t>(periodSeconds, 0, SerialportSelected::longestPeriodSeconds) *
        1000);
}

}  // namespace

MyHomePage::MyHomePage(const AppEnvironment& environment, QWidget* parent)
    : QMainWindow(parent),
      environment_(environment),
      trace_(TempoData::instance()),
      loop_(phases_, trace_, environment.clock),
      driver_(loop_, environment.selected, environment.backend, environment.clock),
      startConnection_(environment.selected, environment.backend, environment.clock),
      acquisitionTimer_(new QTimer(this)),
      drainWaker_(new DrainWaker(this)),
      pauseAction_(new QAction("Pause", this)),
      saveTraceAction_(new QAction("Save trace CSV", this)),
      saveImageAction_(new QAction("Save image…", this)),
      quitAction_(new QAction("Quit", this)),
      recordAction_(new QAction("Record…", this)),
      publishAction_(new QAction("Publish…", this)),
      publishing_(environment.queues.empty()
                      ? userStateFolder().value_or(std::filesystem::temp_directory_path()) /
                            "queues"
                      : environment.queues),
      secretStore_(new SecretStore(this)),
      statusTimer_(new QTimer(this)),
      buildRequest_(new QTimer(this)),
      appBar_(new AppBar(qtext(appTitle), this)),
      review_(new WindowReview(environment.clock, this)),
      bodyFrame_(new QWidget(this)) {
    setWindowTitle(qtext(appTitle));
    resize(1280, 720);
    // The smallest laptop screens: every screen still shows whole, with no scroll bar. A screen
    // of that size with a title bar on it has a little less room, which the fit then gives.
    setMinimumSize(1024, 600);
    windowFit_ = new WindowFit(*this, minimumSize());
    setAcceptDrops(true);
    // Space and Return reach the focused control before the window's shortcuts.
    qApp->installEventFilter(new KeyboardRules(this));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(review_->timeline());
    layout->addWidget(bodyFrame_, 1);
    new QVBoxLayout(bodyFrame_);
    setCentralWidget(central);
    // The window's ground holds the focus at start and after a click on it, so that Space
    // pauses there rather than pressing the first button of the window.
    central->setFocusPolicy(Qt::ClickFocus);
    central->setFocus(Qt::OtherFocusReason);
    drawer_ = new Drawer(qpath(environment_.asset("images/logoNorbelle.png")), central);

    makeActions();
    // A reading is in the outgoing queues before the recording has it, so that a kill in between
    // leaves it to be sent rather than recorded and never sent.
    listeners_.add(publishing_);
    listeners_.add(recording_);
    listeners_.add(runReadings_);
    loop_.setListener(&listeners_);
    if (const TraceJournal* journal = trace_.journal()) {
        runReadings_.keepIn(readingsPathFor(journal->path()));
    }

    connect(appBar_, &AppBar::drawerRequested, this,
            [this] { drawer_->open(currentBody_->kind()); });
    connect(drawer_, &Drawer::entryChosen, this, &MyHomePage::chooseEntry);
    // Limits set on a recording are the run's too: one set of limits, remembered.
    connect(&recordingLimits_, &RunLimits::limitsChanged, this, [this] {
        // Taken over when they differ: finding the events of a month again is not for nothing.
        if (limitsText(recordingLimits_.limits()) != limitsText(runLimits_.limits())) {
            runLimits_.setLimits(recordingLimits_.limits(), runReadings_.store());
        }
    });
    RecordingReview& review = review_->review();
    connect(&review, &RecordingReview::opened, this, &MyHomePage::showReviewChange);
    connect(&review, &RecordingReview::closed, this, &MyHomePage::showReviewChange);
    connect(&review, &RecordingReview::cursorMoved, this, &MyHomePage::showCursor);
    connect(review_, &WindowReview::backToLiveAsked, this,
            [this] { drawer_->isVisible() ? drawer_->close() : review_->review().close(); });
    connect(review_, &WindowReview::notOpened, this, [this](const QString& message) {
        auto* box = new QMessageBox(QMessageBox::Warning, "Open recording", message,
                                    QMessageBox::Close, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    connect(drawer_, &Drawer::aboutAsked, this, [this] {
        if (!aboutBox_) {
            aboutBox_ = new AboutBox(environment_, this);
            aboutBox_->setAttribute(Qt::WA_DeleteOnClose);
        }
        aboutBox_->open();
    });
    connect(acquisitionTimer_, &QTimer::timeout, this, &MyHomePage::onAcquisitionTick);
    connect(drainWaker_, &DrainWaker::drainDue, this, &MyHomePage::onDrainTick);
    followPort();
    buildRequest_->setSingleShot(true);
    buildRequest_->setInterval(displayFrameMs);
    connect(buildRequest_, &QTimer::timeout, this, &MyHomePage::build);

    // The status also changes with no poll at all: silence grows, a connect is made.
    // The journal goes onto the disk every few seconds, as often as the file system commits its
    // own records, so that a power cut loses those seconds at most; the disk is waited for on
    // the journal's own thread, not this one. Every second, a sync was a tenth of what a screen
    // cost. A program that ends or fails leaves what it wrote to the system, synced or not.
    connect(statusTimer_, &QTimer::timeout, this, [this] {
        if (++statusesSinceSync_ * statusRefreshMs >= journalSyncMs) {
            statusesSinceSync_ = 0;
            trace_.syncLater();
        }
        runLimits_.catchUp(runReadings_.store());
        followPort();  // also takes back a watch that the toolkit dropped
        // The tick shows the status too, mostly in the same wake as this timer.
        if (environment_.clock.steadyMs() - statusShownMs_ >= statusRefreshMs / 2) {
            showStatus();
        }
    });
    statusTimer_->start(statusRefreshMs);

    chooseEntry(BodyKind::connection);
    // Tab from the ground reads the window from the top: the bar, then the screen.
    chainTabOrder(QList<QWidget*>{centralWidget(), appBar_->drawerButton(), appBar_->pauseButton(),
                                  currentBody_});
    QTimer::singleShot(0, this, &MyHomePage::readJson);
    build();
}

MyHomePage::~MyHomePage() {
    runReadings_.endRun();
}

// At a period of 0 the display frame paces the polls; otherwise a tick that repainted the
// window is built with that repaint, and the window does not wake again for it.
bool MyHomePage::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::UpdateRequest && buildRequest_->isActive() &&
        environment_.selected.periodSeconds > 0) {
        build();
    }
    return handled;
}

void MyHomePage::build() {
    buildRequest_->stop();
    armAcquisitionTimer();
    emit built();
}

// The poll comes when the status says: a coarse timer may fire a second or so off a long period,
// and the time is taken when armed, when the wall clock's fraction of a second is still known.
// A period the status names no poll for is left to a coarse timer, which the toolkit wakes with
// the status's and the screen's own once-a-second timers: one wake and one repaint a second,
// not three.
void MyHomePage::armAcquisitionTimer() {
    acquisitionTimer_->stop();
    acquisitionTimer_->setTimerType(environment_.selected.periodSeconds >= nextPollShownFromSeconds
                                        ? Qt::PreciseTimer
                                        : Qt::CoarseTimer);
    const int interval = timerIntervalMs(environment_.selected.periodSeconds);
    acquisitionTimer_->start(interval);
    nextPoll_ = environment_.clock.later(interval / 1000);
}

// A period shorter than the wait left applies at once; a longer one from the next tick, so
// that a huge period typed by mistake does not hold up the one typed after it.
void MyHomePage::applyNewPeriod() {
    if (acquisitionTimer_->isActive() &&
        timerIntervalMs(environment_.selected.periodSeconds) < acquisitionTimer_->remainingTime()) {
        armAcquisitionTimer();
    }
}

// The next timer is arranged before the poll, so that a failing poll ends only this tick.
void MyHomePage::onAcquisitionTick() {
    acquisitionTimer_->stop();
    buildRequest_->start();
    followStartConnection();
    try {
        driver_.tick();
    } catch (const std::exception&) {
        // The status holds read errors and malformed frames; anything else costs this poll only.
    }
    drainWaker_->drained();  // what had come is read: no drain until more comes
    followPort();            // the tick may have lost or reopened the port
    showStatus();
    currentBody_->pollDone();
    emit polled();
}

// Every frame that came since the last read goes to the trace and the recording; the screens
// take the newest at the period's poll. A connect shows in the status at once, not at the poll.
// The faster the line, the more often: the port's buffer fills sooner.
void MyHomePage::onDrainTick() {
    followStartConnection();
    const bool connectedBefore = driver_.status().connected;
    try {
        driver_.drain();
    } catch (const std::exception&) {
        // As for a poll: the status holds what went wrong.
    }
    followPort();
    if (driver_.status().connected != connectedBefore) {
        showStatus();
    }
}

void MyHomePage::connectAtStart() {
    if (startConnection_.begin(environment_.configFile)) {
        showConnectionMade();
    } else {
        showStatus();
    }
}

void MyHomePage::followStartConnection() {
    if (startConnection_.follow()) {
        showConnectionMade();
    }
}

// The Connection screen made before showed the port it had chosen, with "Connect" enabled.
void MyHomePage::showConnectionMade() {
    if (currentBody_ != nullptr && currentBody_->kind() == BodyKind::connection) {
        showFreshBody(BodyKind::connection);
    }
    try {
        driver_.drain();  // the status says the connect at once, not at the next drain
    } catch (const std::exception&) {
        // As for a drain: the status holds what went wrong.
    }
    followPort();
    showStatus();
}

void MyHomePage::followPort() {
    const AcquisitionStatus& status = driver_.status();
    drainWaker_->follow(driver_.readableDescriptor(),
                        AcquisitionDriver::drainEveryMs(status.connected ? status.baudRate : 0));
}

void MyHomePage::showStatus() {
    const std::int64_t now = environment_.clock.steadyMs();
    statusShownMs_ = now;
    const std::int64_t period = environment_.selected.periodSeconds;
    std::string text = statusText(driver_.status(), now, period);
    if (const std::string start = startConnection_.notConnectedText();
        !driver_.status().connected && !start.empty()) {
        text = start;
    }
    if (showsNextPoll(driver_.status(), period)) {
        // Between a poll and the arming of the next one, it is a period away.
        const LocalTime nextPoll =
            acquisitionTimer_->isActive() ? nextPoll_ : environment_.clock.later(period);
        text = withNextPoll(std::move(text), driver_.status(), period, nextPoll,
                            environment_.clock.now());
    }
    std::string detail = statusDetail(driver_.status());
    if (trace_.notKept()) {
        text = withTraceNotKept(std::move(text));
        detail = withTraceNotKeptDetail(std::move(detail), *trace_.notKept());
    }
    if (recording_.recording()) {
        text = withRecording(std::move(text), recording_.statusText());
    } else if (recording_.failure()) {
        text = withRecordingStopped(std::move(text), *recording_.failure());
        recordAction_->setText("Record…");
    }
    if (runLimits_.any()) {
        text = withEvents(std::move(text), runLimits_.total());
    }
    publishing_.dropDrained();
    text += publishing_.statusWords();
    if (const std::string sinks = publishing_.statusDetail(); !sinks.empty()) {
        detail.append("\n").append(
            sinks);  // appended: GCC 12 takes a joined literal for an overlap
    }
    if (!secretsNotKept_.isEmpty()) {
        detail.append("\n").append(secretsNotKept_.toStdString());
    }
    if (pauseAction_->isChecked()) {
        text = withPaused(std::move(text), loop_.framesStored() - framesAtPause_);
    }
    const RecordingReview& review = review_->review();
    if (review.active()) {
        appBar_->showStatus(qtext(liveStatus(text)), qtext(detail));
        currentBody_->showStale(false);
        currentBody_->showNewestReading(review.cursorTime());
        return;
    }
    appBar_->showStatus(qtext(text), qtext(detail));
    currentBody_->showStale(valuesStale(driver_.status(), now, period));
    currentBody_->setEmptyNote(qtext(emptyScreenNote(driver_.status())));
    currentBody_->showNewestReading(driver_.status().lastFrame);
}

// Every command is an action with its shortcut, shown in the app bar or the drawer.
void MyHomePage::makeActions() {
    for (std::size_t i = 0; i < drawerEntries.size(); ++i) {
        const DrawerEntry& entry = drawerEntries[i];
        auto* action = new QAction(qtext(entry.text), this);
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + entry.digit)));
        action->setToolTip("Show the " + qtext(entry.text) + " screen");
        connect(action, &QAction::triggered, this,
                [this, kind = entry.kind] { chooseEntry(kind); });
        screenActions_[i] = action;
    }
    pauseAction_->setCheckable(true);
    pauseAction_->setShortcut(Qt::Key_Space);
    pauseAction_->setToolTip("Pause the screens: acquisition and the trace go on");
    connect(pauseAction_, &QAction::toggled, this, &MyHomePage::setPaused);
    saveTraceAction_->setShortcut(QKeySequence::Save);
    saveTraceAction_->setToolTip("Save the timestamped trace as a CSV file in Downloads");
    connect(saveTraceAction_, &QAction::triggered, this, &MyHomePage::saveTrace);
    saveImageAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveImageAction_->setToolTip("Save the charts or the diagram shown as a picture");
    connect(saveImageAction_, &QAction::triggered, this, [this] { currentBody_->saveImage(); });
    publishAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    publishAction_->setToolTip("Publish every reading to an MQTT broker and InfluxDB");
    connect(publishAction_, &QAction::triggered, this, [this] { askWhereToPublish()->open(); });
    recordAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    recordAction_->setToolTip("Write every reading to a CSV file as it arrives, until stopped");
    connect(recordAction_, &QAction::triggered, this, &MyHomePage::toggleRecording);
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction_->setToolTip("Quit, after a confirmation");
    connect(quitAction_, &QAction::triggered, this, &QWidget::close);
    QList<QAction*> all(screenActions_.begin(), screenActions_.end());
    all << pauseAction_ << saveTraceAction_ << saveImageAction_ << recordAction_ << publishAction_
        << quitAction_ << review_->actions();
    addActions(all);
    appBar_->showPauseAction(pauseAction_);
    drawer_->showShortcuts(QList<QAction*>(screenActions_.begin(), screenActions_.end()));
    drawer_->showCommands({review_->openAction(), saveTraceAction_, saveImageAction_, recordAction_,
                           publishAction_, pauseAction_, quitAction_});
}

QAction* MyHomePage::screenAction(BodyKind kind) const {
    return screenActions_[drawerIndexOf(kind)];
}

// The save of the Debug screen, from any screen: the outcome is said there. The Debug entry shows
// the device's trace or, while a recording is reviewed, the recording's: the save is that of the
// one shown.
void MyHomePage::saveTrace() {
    chooseEntry(BodyKind::debug);
    if (auto* screen = qobject_cast<TraceScreen*>(currentBody_)) {
        screen->saveTrace();
    }
}

void MyHomePage::toggleRecording() {
    if (recording_.recording()) {
        stopRecording();
        return;
    }
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The dialog opens where the file is offered only when that folder exists; otherwise it
    // falls back to the folder the program was started from.
    if (!downloads.isEmpty()) {
        QDir().mkpath(downloads + "/documentsKelvaro");
    }
    const QString path = QFileDialog::getSaveFileName(
        this, "Record the readings to", defaultRecordingPath(downloads, environment_.clock.now()),
        "CSV files (*.csv)");
    if (!path.isEmpty()) {
        startRecording(path);
    }
}

bool MyHomePage::startRecording(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        recording_.start(pathOf(path));
    } catch (const ReadingsFileError& e) {
        auto* box = new QMessageBox(QMessageBox::Warning, "Record", QString::fromUtf8(e.what()),
                                    QMessageBox::Close, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    recordAction_->setText("Stop recording");
    showStatus();
    return true;
}

void MyHomePage::stopRecording() {
    recording_.stop();
    recordAction_->setText("Record…");
    showStatus();
}

PublishDialog* MyHomePage::askWhereToPublish() {
    PublishSettings unnamed = publishing_.settings();
    unnamed.device.clear();
    auto* dialog = new PublishDialog(
        publishing_.settings(), secrets_, meterNameText(meterFor(unnamed)),
        [this](const PublishSettings& settings, const PublishSecrets& secrets) {
            const QString problem = publishTo(settings, secrets);
            if (problem.isEmpty()) {
                keepSecrets();
            }
            return problem;
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// The port connected last names a meter that the user did not name; the one open is asked first,
// having been read when it was chosen.
MeterName MyHomePage::meterFor(const PublishSettings& settings) const {
    const SerialportSelected& selected = environment_.selected;
    const std::string port = selected.rememberedPortName.value_or("");
    std::optional<std::string> serial;
    if (settings.device.empty() && !port.empty()) {
        serial = selected.port && selected.port->name() == port
                     ? selected.port->usbSerialNumber()
                     : usbSerialNumberOf(environment_.backend, port);
    }
    return meterName(settings.device, port, serial);
}

void MyHomePage::followMeter() {
    if (!environment_.selected.isConnected) {
        return;
    }
    publishing_.follow(meterFor(publishing_.settings()), secrets_);
    showStatus();
}

QString MyHomePage::publishTo(const PublishSettings& settings, const PublishSecrets& secrets) {
    try {
        publishing_.apply(settings, secrets, meterFor(settings));
    } catch (const std::exception& e) {  // settings that cannot serve, a queue not opened
        showStatus();
        return QString::fromUtf8(e.what());
    }
    secrets_ = secrets;
    showStatus();
    return {};
}

// The secrets go to the keyring, never to the settings file; a desktop without one keeps them
// for this run alone, and the status says so.
void MyHomePage::keepSecrets() {
    const auto said = [this](const QString& error) {
        if (!error.isEmpty()) {
            secretsNotKept_ = "The password and the token are kept for this run only: " + error;
            showStatus();
        }
    };
    secretsNotKept_.clear();
    secretStore_->write("mqtt-password", QString::fromStdString(secrets_.mqttPassword), said);
    secretStore_->write("influx-token", QString::fromStdString(secrets_.influxToken), said);
}

void MyHomePage::publishAsBefore(const PublishSettings& settings) {
    if (!settings.any()) {
        return;
    }
    secretStore_->read("mqtt-password", [this, settings](const QString& password,
                                                         const QString& error) {
        secretStore_->read("influx-token", [this, settings, password, error](
                                               const QString& token, const QString& tokenError) {
            const QString unread = error.isEmpty() ? tokenError : error;
            if (!unread.isEmpty()) {
                secretsNotKept_ = "The password and the token could not be read: " + unread;
            }
            const QString problem =
                publishTo(settings, {password.toStdString(), token.toStdString()});
            if (!problem.isEmpty()) {
                secretsNotKept_ = "Publishing as before failed: " + problem;
                showStatus();
            }
        });
    });
}

void MyHomePage::setPaused(bool paused) {
    framesAtPause_ = loop_.framesStored();
    pauseAction_->setText(paused ? "Resume" : "Pause");
    currentBody_->setPaused(paused);
    showStatus();
}

void MyHomePage::readJson() {
    try {
        configObject(readTextFile(environment_.configFile));
        build();
    } catch (const std::exception&) {
        // The Connection screen meets the same file and says what is wrong with it.
    }
}

Body* MyHomePage::makeBody(BodyKind kind) {
    switch (kind) {
        case BodyKind::connection: {
            auto* connection = new Connection(environment_, bodyFrame_);
            connect(connection, &Connection::periodChanged, this, &MyHomePage::applyNewPeriod);
            connect(connection, &Connection::portChanged, this, &MyHomePage::followPort);
            connect(connection, &Connection::portChanged, this, &MyHomePage::followMeter);
            return connection;
        }
        case BodyKind::data:
            return new DataBody(shownPhases(), bodyFrame_);
        case BodyKind::graphs:
            return new Graphbody(shownPhases(), bodyFrame_);
        case BodyKind::fresnel:
            return new Fresnelbody(shownPhases(), bodyFrame_);
        case BodyKind::trends: {
            const RecordingReview& review = review_->review();
            if (!review.active()) {
                return new TrendsBody(runReadings_, runLimits_, bodyFrame_);
            }
            auto* trends =
                new TrendsBody(review.recording()->store(), recordingLimits_, bodyFrame_);
            connect(trends, &TrendsBody::cursorAsked, &review_->review(), &RecordingReview::jumpTo);
            return trends;
        }
        case BodyKind::debug:
            if (review_->review().active()) {
                return new RecordingTraceBody(*review_->review().recording(), environment_.clock,
                                              bodyFrame_);
            }
            break;
    }
    auto* debug = new DebugBody(trace_, environment_.clock, bodyFrame_);
    debug->showRejectedFrom(loop_.rejected());
    return debug;
}

void MyHomePage::chooseEntry(BodyKind kind) {
    if (currentBody_ == nullptr || currentBody_->kind() != kind) {
        showFreshBody(kind);
    }
    bodyName_ = qtext(drawerEntryOf(kind).key);
    drawer_->close();
}

void MyHomePage::showFreshBody(BodyKind kind) {
    if (currentBody_ != nullptr) {
        if (currentBody_->isAncestorOf(QApplication::focusWidget())) {
            centralWidget()->setFocus(Qt::OtherFocusReason);
        }
        currentBody_->aboutToLeave();
        bodyFrame_->layout()->removeWidget(currentBody_);
        delete currentBody_;
    }
    currentBody_ = makeBody(kind);
    saveImageAction_->setEnabled(currentBody_->savesImage());
    // A screen chosen while paused shows the newest once, and keeps it.
    if (pauseAction_->isChecked()) {
        currentBody_->setPaused(true);
    }
    bodyFrame_->layout()->addWidget(currentBody_);
    QWidget::setTabOrder(appBar_->pauseButton(), currentBody_);  // the screen after the bar
    showStatus();
    if (review_->review().active()) {
        showCursor();
    }
}

const Phases& MyHomePage::shownPhases() const {
    const RecordingReview& review = review_->review();
    return review.active() ? review.phases() : phases_;
}

// The screen shown is made again on what it now shows; pause belongs to live.
void MyHomePage::showReviewChange() {
    const bool reviewing = review_->review().active();
    if (reviewing && pauseAction_->isChecked()) {
        pauseAction_->setChecked(false);
    }
    pauseAction_->setEnabled(!reviewing);
    appBar_->pauseButton()->setVisible(!reviewing);
    if (reviewing) {
        recordingLimits_.setLimits(runLimits_.limits(), &review_->review().recording()->store());
    }
    // The Connection screen shows the device alone: a recording opened over it shows on Trends,
    // the whole of it, however it was opened (a FILE to start with, Open…, a drop, a recovery).
    if (reviewing && currentBody_->kind() == BodyKind::connection) {
        chooseEntry(BodyKind::trends);
        return;
    }
    showFreshBody(currentBody_->kind());
    if (!reviewing) {
        showCursor();  // the program's name again
    }
}

void MyHomePage::showCursor() {
    const RecordingReview& review = review_->review();
    appBar_->setTitle(review.active() ? review.title() : qtext(appTitle));
    if (review.active()) {
        currentBody_->showNewestReading(review.cursorTime());
        currentBody_->tick();
        if (auto* trends = qobject_cast<TrendsBody*>(currentBody_)) {
            trends->showCursor(unixSeconds(*review.cursorTime()));
        } else if (auto* trace = qobject_cast<RecordingTraceBody*>(currentBody_)) {
            trace->showReading(review.cursor());
        }
    }
}

void MyHomePage::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void MyHomePage::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
        review_->open(pathOf(urls.front().toLocalFile()));
    }
}

void MyHomePage::closeEvent(QCloseEvent* event) {
    if (quitConfirmed_) {
        event->accept();
        return;
    }
    event->ignore();
    if (quitDialog_) {
        return;
    }
    QString recordingNote;
    if (const ReadingsFile* file = recording_.file()) {
        recordingNote = qtext(recordingAtQuitText(utf8Of(file->path().filename()), file->rows()));
    }
    quitDialog_ = new QuitDialog(this, recordingNote);
    quitDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(quitDialog_, &QDialog::finished, this,
            [this](int result) { answerQuit(result == QDialog::Accepted); });
    quitDialog_->open();
}

void MyHomePage::answerQuit(bool yes) {
    if (!yes) {
        return;
    }
    // Every row is in the file already: the recording ends as the dialog says.
    recording_.stop();
    if (environment_.selected.port) {
        environment_.selected.port->close();
    }
    acquisitionTimer_->stop();
    drainWaker_->stop();
    buildRequest_->stop();
    statusTimer_->stop();
    quitConfirmed_ = true;
    close();
}

}  // namespace kelvaro::ui
