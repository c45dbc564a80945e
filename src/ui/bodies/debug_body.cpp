#include "bodies/debug_body.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "bodies/body_parts.h"
#include "keyboard_rules.h"
#include "qt_text.h"
#include "text/grouped_count.h"
#include "ui_style.h"
#include "views/csv_export.h"

namespace kelvaro::ui {

DebugBody::DebugBody(const TempoData& trace, const Clock& clock, QWidget* parent)
    : TraceScreen(clock, parent),
      trace_(trace),
      choices_(new QButtonGroup(this)),
      view_(new TraceView(trace, this)),
      emptyNote_(emptyNoteLabel(this)),
      following_(new EndFollowing(*view_, followMs, this)),
      followButton_(new QPushButton("Follow", this)),
      rejectedLine_(new QLabel(this)),
      rejectedToggle_(new QPushButton(this)) {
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

    // Escaped noise has no spaces to break at: core breaks it into rows of the panel's width,
    // between escapes, so that it never widens the window and no row is cut.
    rejectedLine_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rejectedLine_->setTextFormat(Qt::PlainText);
    rejectedLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rejectedLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    rejectedLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette rejectedColors = rejectedLine_->palette();
    rejectedColors.setColor(QPalette::WindowText, TraceView::faultColor());
    rejectedLine_->setPalette(rejectedColors);
    rejectedLine_->installEventFilter(this);
    rejectedLine_->hide();
    // A button that looks like one, reached with Tab and pressed with Space.
    rejectedToggle_->setFocusPolicy(Qt::StrongFocus);
    rejectedToggle_->setAutoDefault(false);
    rejectedToggle_->hide();
    connect(rejectedToggle_, &QPushButton::clicked, this, [this] {
        rejectedFoldable_ = false;  // opened by the user: it stays until more bytes come
        rejectedToggle_->hide();
        rejectedLine_->show();
    });

    auto* bottom = new QHBoxLayout;
    addSaveControls(*bottom);  // left-aligned
    bottom->addStretch(0);     // takes the room while the outcome is hidden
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
    chainTabOrder(QList<QWidget*>{choices_->button(static_cast<int>(TraceForm::timestamped)),
                                  choices_->button(static_cast<int>(TraceForm::raw)), view_,
                                  rejectedLine_, rejectedToggle_, saveButton(), cancelSaveButton(),
                                  openFolderButton(), followButton_});

    refreshEverySecond();
    redraw();
}

DebugBody::~DebugBody() {
    disposed_ = true;
    following_->stop();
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
    rejectedLine_->setToolTip(qtext(rejectedBytesText(*rejected_)));
    layOutRejected();
    rejectedLine_->show();
    rejectedToggle_->hide();
    rejectedSeenMs_ = clock().steadyMs();
    linesAtRejected_ = trace_.lineCount();
    rejectedFoldable_ = true;
}

// A line that was bad and is good again need not keep its old noise in view: once frames have
// come for a minute since the last bytes that made no frame, the panel folds to a button.
void DebugBody::foldRejectedOnceTheLineIsGood() {
    if (!rejectedFoldable_ || clock().steadyMs() - rejectedSeenMs_ < foldRejectedAfterMs ||
        trace_.lineCount() <= linesAtRejected_) {
        return;
    }
    rejectedFoldable_ = false;
    rejectedLine_->hide();
    const std::uint64_t total = rejected_->total();
    rejectedToggle_->setText(qtext(rejectedFoldText(total)));
    rejectedToggle_->show();
}

void DebugBody::layOutRejected() {
    if (rejected_ == nullptr) {
        return;
    }
    const QFontMetricsF metrics(rejectedLine_->font());
    const int width = rejectedLine_->contentsRect().width();
    const auto columns = static_cast<std::size_t>(
        std::max(1.0, std::floor(width / metrics.horizontalAdvance(QLatin1Char('M')))));
    const auto rows = rejectedBytesRows(*rejected_, columns, rejectedRows);
    QStringList text;
    for (const std::string& row : rows) {
        text << qtext(row);
    }
    // Its height follows from its rows (a fixed policy), each whole.
    rejectedLine_->setText(text.join('\n'));
}

bool DebugBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rejectedLine_ && event->type() == QEvent::Resize) {
        layOutRejected();
    }
    return TraceScreen::eventFilter(watched, event);
}

void DebugBody::emptyNoteChanged() {
    emptyNote_->setText(emptyNote());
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
    if (saving()) {
        return;  // one save at a time: the next press saves again with the newer trace
    }
    const TraceJournal* journal = trace_.journal();
    if (journal == nullptr) {
        // An empty file would pass for the trace of a silent device.
        refuseSave(qtext(traceNotKeptText(trace_.notKept().value_or(""))));
        return;
    }
    startSave(journal->end(),
              [path = journal->path(), end = journal->end()](std::atomic<std::uint64_t>* done,
                                                             const std::atomic<bool>* cancel) {
                  return journalContent(path, end, done, cancel);
              });
}

}  // namespace kelvaro::ui
