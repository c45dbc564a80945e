#include "bodies/debug_body.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "bodies/body_parts.h"
#include "qt_text.h"
#include "text/grouped_count.h"
#include "ui_style.h"
#include "views/csv_export.h"

namespace kelvaro::ui {

namespace {

// The newest bytes that made no frame take this many lines at most; more scroll.
constexpr int rejectedLines = 4;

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

QString downloadsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

}  // namespace

DebugBody::DebugBody(const TempoData& trace, const Clock& clock, QWidget* parent)
    : Body(parent),
      trace_(trace),
      clock_(clock),
      choices_(new QButtonGroup(this)),
      view_(new TraceView(trace, this)),
      emptyNote_(emptyNoteLabel(this)),
      following_(new EndFollowing(*view_, followMs, this)),
      followButton_(new QPushButton("Follow", this)),
      saveButton_(new QToolButton(this)),
      outcome_(new QLabel(this)),
      rejectedLine_(new QPlainTextEdit(this)),
      rejectedToggle_(new QPushButton(this)),
      openFolder_(new QPushButton("Open folder", this)),
      progress_(new QProgressBar(this)),
      cancelSaveButton_(new QPushButton("Cancel", this)),
      progressTimer_(new QTimer(this)),
      saveJob_(new TraceSaveJob(this)) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Add Timestamp to trame ? ", this));
    // "Yes" shows each line with the time of its poll, "No" as the device sent it.
    for (const auto& [entry, form] :
         {std::pair{"Yes", TraceForm::timestamped}, std::pair{"No", TraceForm::raw}}) {
        auto* button = new QRadioButton(entry, this);
        button->setChecked(view_->form() == form);
        choices_->addButton(button, static_cast<int>(form));
        row->addWidget(button);
    }
    row->addStretch();
    connect(choices_, &QButtonGroup::idClicked, this,
            [this](int form) { showForm(static_cast<TraceForm>(form)); });

    view_->hide();
    connect(view_, &TraceView::copyCut, this, [this](std::uint64_t copied, std::uint64_t all) {
        showMessage(qtext(copyCutText(copied, all)), false);
    });
    // Shown or resized while following: at the end at once, as laid out, not a tick later.
    connect(view_, &TraceView::laidOut, following_, &EndFollowing::jumpToEnd);
    // As in a terminal: once scrolled away, a button at the end says the view no longer
    // follows, and brings it back.
    followButton_->setToolTip("Follow the newest lines again (End)");
    followButton_->hide();
    connect(following_, &EndFollowing::followingChanged, followButton_,
            [this](bool following) { followButton_->setVisible(!following); });
    // Following, the view shows its last lines whole, and no slice of those on their way in.
    view_->setWholeLinesOnly(following_->following());
    connect(following_, &EndFollowing::followingChanged, view_, &TraceView::setWholeLinesOnly);
    connect(followButton_, &QPushButton::clicked, this, [this] {
        following_->follow();
        view_->setFocus();
    });

    saveButton_->setIcon(saveIcon());
    saveButton_->setIconSize(QSize(28, 28));
    saveButton_->setFixedSize(56, 56);
    // Where the file goes, looked up as the tooltip shows: the folder may move meanwhile.
    saveButton_->setToolTip(qtext(saveButtonTooltip(pathOf(downloadsFolder()))));
    saveButton_->installEventFilter(this);
    saveButton_->setStyleSheet(
        "QToolButton { background: #FF8801; border: none; border-radius: 28px; }"
        "QToolButton:hover { background: #F57C00; }");
    connect(saveButton_, &QToolButton::clicked, this, &DebugBody::saveCSVFile);
    outcome_->setTextFormat(Qt::PlainText);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outcome_->setWordWrap(true);
    outcome_->hide();
    openFolder_->hide();
    connect(openFolder_, &QPushButton::clicked, this, [this] {
        const QString path = openFolder_->property("folder").toString();
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    connect(saveJob_, &TraceSaveJob::finished, this, [this](const ExportOutcome& outcome) {
        progressTimer_->stop();
        progress_->hide();
        cancelSaveButton_->hide();
        showOutcome(outcome);
    });
    progress_->setRange(0, 1000);
    progress_->hide();
    cancelSaveButton_->hide();
    connect(cancelSaveButton_, &QPushButton::clicked, this, &DebugBody::cancelSave);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &DebugBody::showSaveProgress);

    // Escaped noise has no spaces to break at: it wraps anywhere, in a few lines of its own, so
    // that it never widens the window.
    rejectedLine_->setReadOnly(true);
    rejectedLine_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    rejectedLine_->setFrameShape(QFrame::NoFrame);
    rejectedLine_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rejectedLine_->setFixedHeight(
        rejectedLine_->fontMetrics().lineSpacing() * rejectedLines +
        static_cast<int>(2 * rejectedLine_->document()->documentMargin()) + 2);
    QPalette rejectedColors = rejectedLine_->palette();
    rejectedColors.setColor(QPalette::Text, QColor(0xC6, 0x28, 0x28));
    rejectedColors.setColor(QPalette::Base, Qt::transparent);
    rejectedLine_->setPalette(rejectedColors);
    rejectedLine_->hide();
    rejectedToggle_->setFlat(true);
    rejectedToggle_->hide();
    connect(rejectedToggle_, &QPushButton::clicked, this, [this] {
        rejectedFoldable_ = false;  // opened by the user: it stays until more bytes come
        rejectedToggle_->hide();
        rejectedLine_->show();
    });

    auto* bottom = new QHBoxLayout;
    // The content is left-aligned: the button first, so that the outcome shown after a save
    // never moves it.
    bottom->addWidget(saveButton_);
    bottom->addWidget(progress_, 1);
    bottom->addWidget(cancelSaveButton_);
    bottom->addWidget(outcome_, 1);
    bottom->addWidget(openFolder_);
    bottom->addStretch(0);  // takes the room while the outcome is hidden
    bottom->addWidget(followButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(boldLabel("Debug Mode : ", this));
    layout->addLayout(row);
    layout->addWidget(view_, 1);
    emptyNote_->setText(emptyNote());
    layout->addWidget(emptyNote_, 1);
    layout->addStretch(0);
    layout->addWidget(rejectedLine_);
    layout->addWidget(rejectedToggle_, 0, Qt::AlignLeft);
    layout->addLayout(bottom);

    refreshEverySecond();
    redraw();
}

DebugBody::~DebugBody() {
    disposed_ = true;
    following_->stop();
    delete saveJob_;  // cancels a long save rather than holding up the quit, and waits for it
}

void DebugBody::refresh() {
    if (disposed_) {
        return;
    }
    // The new lines first, then the move to the end they make: a view that moved to the end
    // as it stood before stayed a refresh behind, the newest line half cut at the bottom.
    redraw();
    if (view_->isVisible()) {
        following_->followEnd();
    }
    foldRejectedOnceTheLineIsGood();
}

// The view takes in the lines that came since the last refresh and paints only those in view,
// whatever the length of the trace.
void DebugBody::redraw() {
    showRejected();
    // Shown from the first frame on: noise that makes no frame (a wrong line speed) must not
    // hide the frames the trace already holds.
    const bool shown = trace_.lineCount() > 0;
    view_->setVisible(shown);
    emptyNote_->setVisible(!shown);
    if (!shown) {
        return;
    }
    following_->ownMove([this] { view_->refresh(); });  // the following is the tick's to do
}

void DebugBody::showRejectedFrom(const RejectedBytes& rejected) {
    rejected_ = &rejected;
    showRejected();
}

// Made anew only when more bytes came, not at every refresh.
void DebugBody::showRejected() {
    if (rejected_ == nullptr || rejected_->total() == rejectedShown_) {
        return;
    }
    rejectedShown_ = rejected_->total();
    rejectedLine_->setPlainText(qtext(rejectedBytesText(*rejected_)));
    rejectedLine_->show();
    rejectedToggle_->hide();
    rejectedSeenMs_ = clock_.steadyMs();
    linesAtRejected_ = trace_.lineCount();
    rejectedFoldable_ = true;
}

// A line that was bad and is good again need not keep its old noise in view: once frames have
// come for a minute since the last bytes that made no frame, the panel folds to a button.
void DebugBody::foldRejectedOnceTheLineIsGood() {
    if (!rejectedFoldable_ || clock_.steadyMs() - rejectedSeenMs_ < foldRejectedAfterMs ||
        trace_.lineCount() <= linesAtRejected_) {
        return;
    }
    rejectedFoldable_ = false;
    rejectedLine_->hide();
    const std::uint64_t total = rejected_->total();
    rejectedToggle_->setText(QString("Show the %1 %2 that made no frame")
                                 .arg(qtext(groupedCount(total)), total == 1 ? "byte" : "bytes"));
    rejectedToggle_->show();
}

void DebugBody::emptyNoteChanged() {
    emptyNote_->setText(emptyNote());
}

bool DebugBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == saveButton_ && event->type() == QEvent::ToolTip) {
        saveButton_->setToolTip(qtext(saveButtonTooltip(pathOf(downloadsFolder()))));
    }
    return Body::eventFilter(watched, event);
}

// Both forms have the same lines: a view that followed follows on, one scrolled away keeps
// the same line, and so the same frame, at the top.
void DebugBody::showForm(TraceForm form) {
    QScrollBar* bar = view_->verticalScrollBar();
    const int top = bar->value();
    const bool following = following_->following();
    following_->stop();
    following_->ownMove([&] {
        view_->setForm(form);
        redraw();
        bar->setValue(following ? bar->maximum() : top);
    });
    following_->setFollowing(following);
}

// The file is written from the journal as it stands when the save starts, off the
// user-interface thread; acquisition goes on meanwhile.
void DebugBody::saveCSVFile() {
    if (saveJob_->running()) {
        return;  // one save at a time: the next press saves again with the newer trace
    }
    // Looked up at each save: the folder may be made or moved while the screen is open.
    const QString downloads = downloadsFolder();
    const LocalTime now = clock_.now();
    const TraceJournal* journal = trace_.journal();
    if (journal == nullptr) {
        // An empty file would pass for the trace of a silent device.
        showOutcome({false, {}, qtext(traceNotKeptText(trace_.notKept().value_or("")))});
        return;
    }
    saveJob_->start(downloads, now, journal->path(), journal->end());
    saveStartedMs_ = clock_.steadyMs();
    progressTimer_->start();
}

// Shown once a save has taken a second: a short one flashes nothing.
void DebugBody::showSaveProgress() {
    if (clock_.steadyMs() - saveStartedMs_ < progressAfterMs && progress_->isHidden()) {
        return;
    }
    outcome_->hide();
    openFolder_->hide();
    progress_->show();
    cancelSaveButton_->show();
    progress_->setValue(static_cast<int>(1000 * saveJob_->share()));
}

void DebugBody::showMessage(const QString& message, bool good) {
    outcome_->setText(message);
    outcome_->show();
    QPalette colors = outcome_->palette();
    colors.setColor(QPalette::WindowText, good ? QColor(Qt::black) : QColor(0xC6, 0x28, 0x28));
    outcome_->setPalette(colors);
    openFolder_->hide();
}

void DebugBody::showOutcome(const ExportOutcome& outcome) {
    showMessage(outcome.message, outcome.saved);
    openFolder_->setProperty("folder", QFileInfo(outcome.path).absolutePath());
    openFolder_->setVisible(outcome.saved);
    emit saved(outcome);
}

}  // namespace kelvaro::ui
