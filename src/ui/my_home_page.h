// The window: the app bar, the drawer, the body showing the current screen, the acquisition
// timer that polls the serial port, and the quit confirmation.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include "about_box.h"
#include "acquisition/acquisition_driver.h"
#include "acquisition/acquisition_loop.h"
#include "app_environment.h"
#include "bodies/body.h"
#include "classes/phases.h"
#include "classes/tempo_data.h"
#include "drain_waker.h"
#include "publish_dialog.h"
#include "quit_dialog.h"
#include "run_limits.h"
#include "secret_store.h"
#include "store/run_readings.h"
#include "views/start_connection.h"
#include "window_fit.h"
#include "window_publishing.h"
#include "window_recording.h"
#include "window_review.h"

class QTimer;

namespace kelvaro::ui {

class AppBar;
class Drawer;

class MyHomePage : public QMainWindow {
    Q_OBJECT
  public:
    explicit MyHomePage(const AppEnvironment& environment, QWidget* parent = nullptr);
    ~MyHomePage() override;

    // Shows the screen of the entry: the same screen, state kept, when its kind is shown
    // already; otherwise a fresh one in place of the old.
    void chooseEntry(BodyKind kind);

    // Fits the window's present size, frame and all, to the screen it is on; again once the
    // window manager has framed it.
    void fitToScreen() { windowFit_->fit(); }
    const WindowFit& windowFit() const { return *windowFit_; }

    // Connects to the port used last time when it is there, and otherwise watches for it: an
    // unattended bench PC that restarts reads on without a click.
    void connectAtStart();

    // A display frame, about 1/60 s: the longest wait between a tick and the build it asks for,
    // which comes with the window's next paint when that is sooner (at periods of a second and
    // more).
    static constexpr int displayFrameMs = 16;
    static constexpr int statusRefreshMs = 1000;
    static constexpr int journalSyncMs = 5000;  // ext4's own commit interval

    Body* currentBody() const { return currentBody_; }
    const QString& bodyName() const { return bodyName_; }
    const Phases& phases() const { return phases_; }
    const AcquisitionLoop& acquisition() const { return loop_; }
    const AcquisitionStatus& status() const { return driver_.status(); }
    const QTimer* acquisitionTimer() const { return acquisitionTimer_; }
    Drawer* drawer() const { return drawer_; }
    AppBar* appBar() const { return appBar_; }
    QuitDialog* quitDialog() const { return quitDialog_; }
    AboutBox* aboutBox() const { return aboutBox_; }
    // Freezes what the screens show, acquisition and the trace going on (Space).
    QAction* pauseAction() const { return pauseAction_; }
    // Ctrl+1 … Ctrl+6: the screens.
    QAction* screenAction(BodyKind kind) const;
    QAction* saveTraceAction() const { return saveTraceAction_; }
    QAction* saveImageAction() const { return saveImageAction_; }
    QAction* quitAction() const { return quitAction_; }
    QAction* recordAction() const { return recordAction_; }
    // Every reading stored goes to the readings CSV at path from now on; false, said in a box,
    // when the file cannot be opened.
    bool startRecording(const QString& path);
    void stopRecording();
    const WindowRecording& recording() const { return recording_; }
    const RunReadings& runReadings() const { return runReadings_; }
    // An opened recording, reviewed in place of the device while acquisition goes on.
    WindowReview& review() { return *review_; }
    const WindowReview& review() const { return *review_; }
    // What the screens of measured values show: the device's history, or the recording's at
    // its cursor.
    const Phases& shownPhases() const;
    // The limits set on the run's quantities, and their events.
    RunLimits& runLimits() { return runLimits_; }
    const RunLimits& runLimits() const { return runLimits_; }

    // "Publish…": every reading to an MQTT broker and InfluxDB.
    QAction* publishAction() const { return publishAction_; }
    WindowPublishing& publishing() { return publishing_; }
    const WindowPublishing& publishing() const { return publishing_; }
    // The dialog, open while the user chooses; a choice that serves is kept, the secrets in the
    // keyring.
    PublishDialog* askWhereToPublish();
    // Publishes as the settings of an earlier run say, with their secrets from the keyring.
    void publishAsBefore(const PublishSettings& settings);
    // Publishes as the settings say. Returns why they cannot serve, or nothing.
    QString publishTo(const PublishSettings& settings, const PublishSecrets& secrets);
    // The name the settings publish under with the port connected last.
    MeterName meterFor(const PublishSettings& settings) const;

  signals:
    // The page was built (at its start, once the configuration is read, after each poll) and
    // the acquisition timer armed from the period in effect.
    void built();
    // One acquisition tick: a poll when connected, a tick that waits otherwise.
    void polled();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A recording file dropped on the window opens.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void build();
    void armAcquisitionTimer();
    void applyNewPeriod();
    void onAcquisitionTick();
    void onDrainTick();
    // Waits on the port as it now is: after a drain, a connect, a disconnect.
    void followPort();
    // The port used last time, once it comes: the Connection screen shown is made again on it.
    void followStartConnection();
    void showConnectionMade();
    // A connect to another port renames a meter published under its port's name.
    void followMeter();
    void showStatus();
    void readJson();
    Body* makeBody(BodyKind kind);
    void showFreshBody(BodyKind kind);
    // The screens go over to the recording, or back to the device.
    void showReviewChange();
    void showCursor();
    void answerQuit(bool yes);
    void setPaused(bool paused);
    void makeActions();
    void saveTrace();
    void toggleRecording();
    void keepSecrets();

    const AppEnvironment& environment_;
    Phases phases_;
    TempoData& trace_;
    AcquisitionLoop loop_;
    AcquisitionDriver driver_;
    StartConnection startConnection_;
    QTimer* acquisitionTimer_;
    // When the armed acquisition timer fires, as the status says it.
    LocalTime nextPoll_;
    // Drains the port between the period's polls, so that no frame is lost whatever the period.
    DrainWaker* drainWaker_;
    QAction* pauseAction_;
    std::array<QAction*, drawerEntries.size()> screenActions_{};
    QAction* saveTraceAction_;
    QAction* saveImageAction_;
    QAction* quitAction_;
    QAction* recordAction_;
    QAction* publishAction_;
    WindowRecording recording_;
    WindowPublishing publishing_;
    PublishSecrets secrets_;
    SecretStore* secretStore_;
    QString secretsNotKept_;  // why the keyring did not keep or give them
    // The run's readings over time, beside its journal.
    RunReadings runReadings_;
    RunLimits runLimits_;
    // The same limits over a recording reviewed, and its events.
    RunLimits recordingLimits_;
    FrameListeners listeners_;
    std::uint64_t framesAtPause_ = 0;
    QTimer* statusTimer_;
    int statusesSinceSync_ = 0;
    std::int64_t statusShownMs_ = 0;  // on the steady clock
    QTimer* buildRequest_;
    AppBar* appBar_;
    WindowReview* review_;
    QWidget* bodyFrame_;
    Body* currentBody_ = nullptr;
    QString bodyName_;
    Drawer* drawer_;
    QPointer<QuitDialog> quitDialog_;
    QPointer<AboutBox> aboutBox_;
    WindowFit* windowFit_;
    bool quitConfirmed_ = false;
};

}  // namespace kelvaro::ui
