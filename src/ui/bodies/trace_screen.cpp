/*
 * Runs the controls around a trace save: the button calls the derived screen's saveTrace, which
 * hands its content to startSave or its reason to refuseSave. startSave starts the job and a timer
 * that polls its progress; the job's finished signal stops the timer, hides the progress and
 * passes the result to showOutcome. Refusals end in showOutcome too, so the saved signal follows
 * both, and listeners must look at the outcome's saved flag.
 */
#include "bodies/trace_screen.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "qt_text.h"
#include "text/utf8_path.h"
#include "ui_style.h"
#include "views/csv_export.h"

namespace kelvaro::ui {

namespace {

// A white arrow down into a tray: the sign of saving into Downloads.
QIcon saveIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(24, 8), QPointF(24, 30));
    const QPointF head[] = {{15, 21}, {24, 30}, {33, 21}};
    painter.drawPolyline(head, 3);
    const QPointF tray[] = {{10, 30}, {10, 39}, {38, 39}, {38, 30}};
    painter.drawPolyline(tray, 4);
    return QIcon(pixmap);
}

// Looked up each time: the folder may be made or moved while the screen is open.
QString downloadsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

}  // namespace

TraceScreen::TraceScreen(const Clock& clock, QWidget* parent)
    : Body(parent),
      clock_(clock),
      saveButton_(new QToolButton(this)),
      progress_(new QProgressBar(this)),
      cancelSaveButton_(new QPushButton("Cancel", this)),
      outcome_(new QLabel(this)),
      openFolder_(new QPushButton("Open folder", this)),
      progressTimer_(new QTimer(this)),
      saveJob_(new TraceSaveJob(this)) {
    saveButton_->setIcon(saveIcon());
    saveButton_->setIconSize(QSize(28, 28));
    saveButton_->setFixedSize(56, 56);
    // Where the file goes, looked up as the tooltip shows.
    saveButton_->setToolTip(qtext(saveButtonTooltip(pathOf(downloadsFolder()))));
    // Lets eventFilter see the button's tooltip event before the button does.
    saveButton_->installEventFilter(this);
    saveButton_->setStyleSheet(
        "QToolButton { background: #FF8801; border: 2px solid transparent; border-radius: 28px; }"
        "QToolButton:hover { background: #F57C00; }" +
        focusRingRules("QToolButton"));
    // saveTrace is pure virtual here; the click reaches the derived screen's own.
    connect(saveButton_, &QToolButton::clicked, this, &TraceScreen::saveTrace);
    outcome_->setTextFormat(Qt::PlainText);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outcome_->setWordWrap(true);
    outcome_->hide();
    openFolder_->hide();
    connect(openFolder_, &QPushButton::clicked, this, [this] {
        // Read at the click, so it is the folder showOutcome stored last.
        const QString path = openFolder_->property("folder").toString();
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    connect(saveJob_, &TraceSaveJob::finished, this, [this](const ExportOutcome& outcome) {
        // Stopped first: a later tick would bring the progress back after the save has ended.
        progressTimer_->stop();
        progress_->hide();
        cancelSaveButton_->hide();
        showOutcome(outcome);
    });
    progress_->setRange(0, 1000);
    progress_->hide();
    cancelSaveButton_->hide();
    connect(cancelSaveButton_, &QPushButton::clicked, this, &TraceScreen::cancelSave);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &TraceScreen::showSaveProgress);
}

TraceScreen::~TraceScreen() {
    // Deleted here rather than left to QObject's destructor, which deletes children only after
    // this class's members are gone. Deleting a child also takes it off its parent's list, so it
    // is not deleted twice.
    delete saveJob_;
}

void TraceScreen::addSaveControls(QHBoxLayout& row) {
    // The progress and the outcome both stretch and take turns: showing the progress hides the
    // outcome, and the end of a save hides the progress.
    row.addWidget(saveButton_);
    row.addWidget(progress_, 1);
    row.addWidget(cancelSaveButton_);
    row.addWidget(outcome_, 1);
    row.addWidget(openFolder_);
}

void TraceScreen::startSave(std::uint64_t total, const TraceSaveJob::ContentMaker& make) {
    // When the job does not start, the start time and the timer stay as they are, so a save under
    // way keeps its own count.
    if (!saveJob_->start(downloadsFolder(), clock_.now(), total, make)) {
        return;
    }
    // Steady time, so that setting the computer's clock does not disturb the wait before the
    // progress shows.
    saveStartedMs_ = clock_.steadyMs();
    progressTimer_->start();
}

void TraceScreen::refuseSave(const QString& why) {
    // The path is empty and the saved flag false, so "Open folder" stays hidden.
    showOutcome({false, {}, why});
}

bool TraceScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == saveButton_ && event->type() == QEvent::ToolTip) {
        // Set before the event goes on, so the tooltip about to appear already names the current
        // folder.
        saveButton_->setToolTip(qtext(saveButtonTooltip(pathOf(downloadsFolder()))));
    }
    return Body::eventFilter(watched, event);
}

// Shown once a save has taken a second: a short one flashes nothing.
void TraceScreen::showSaveProgress() {
    // With a tick about every 100 ms, one at 900 ms returns here and one at 1000 ms shows the
    // progress. Once shown, it is updated at each tick.
    if (clock_.steadyMs() - saveStartedMs_ < progressAfterMs && progress_->isHidden()) {
        return;
    }
    outcome_->hide();
    openFolder_->hide();
    progress_->show();
    cancelSaveButton_->show();
    // The range is 0 to 1000, so a share of 0.25 sets 250.
    progress_->setValue(static_cast<int>(1000 * saveJob_->share()));
}

// Hides "Open folder" as well, since a plain message has no file behind it.
void TraceScreen::showMessage(const QString& message, bool good) {
    outcome_->setText(message);
    outcome_->show();
    QPalette colors = outcome_->palette();
    colors.setColor(QPalette::WindowText, good ? QColor(Qt::black) : QColor(0xC6, 0x28, 0x28));
    outcome_->setPalette(colors);
    openFolder_->hide();
}

void TraceScreen::showOutcome(const ExportOutcome& outcome) {
    // Must come before setVisible below: showMessage hides the folder button, which would
    // otherwise vanish after a good save.
    showMessage(outcome.message, outcome.saved);
    openFolder_->setProperty("folder", QFileInfo(outcome.path).absolutePath());
    openFolder_->setVisible(outcome.saved);
    // Emitted last, so that listeners find the outcome line and the folder button already up to
    // date.
    emit saved(outcome);
}

}  // namespace kelvaro::ui
