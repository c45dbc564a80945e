/*
 * Puts the charts of readings over time between a header of controls and a strip below for limit
 * events and span statistics. The readings come from a live run or from a recording: each public
 * constructor sets one of the two pointers and leaves the other null, and later code tests
 * recording_ to tell review from live. refresh() takes the frame period and the wiring from the
 * store, then has the view draw again. The view's signals come back as clicks, span moves and
 * marked spans, and those of the limits refill the events and the limits drawn. Code that shows or
 * hides a panel calls showLowerPanels() afterwards, so that the strip takes room only when needed.
 */
#include "bodies/trends_body.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <utility>

#include "bodies/limit_event_list.h"
#include "bodies/limits_dialog.h"
#include "bodies/span_readings_save.h"
#include "bodies/trends_view.h"
#include "image_save.h"
#include "qt_text.h"
#include "text/grouped_count.h"
#include "views/csv_export.h"
#include "views/image_captions.h"
#include "views/trends_curves.h"

namespace kelvaro::ui {

namespace {

// In pixels, and fixed: the charts above have the column's stretch, so they give up this much when
// the strip opens and get it back when it closes.
constexpr int lowerHeight = 130;

// In review a click moves the recording's cursor; Home shows the whole recording as it shows
// the whole run live, while End and the arrows are the review's (the last reading, a reading
// back and on).
QLabel* hintLabel(QWidget* parent, bool recording) {
    auto* hint = new QLabel(
        recording ? "Wheel: zoom · drag: pan · Shift+drag: zoom to a span · Ctrl+drag or S: "
                    "statistics · double click or Home: whole recording · click: move the cursor"
                  : "Wheel: zoom · drag: pan · Shift+drag: zoom to a span · Ctrl+drag or S: "
                    "statistics · double click or Home: whole run · End: follow",
        parent);
    // The label's own palette is copied, so that only the text colour differs from the other
    // labels.
    QPalette grey = hint->palette();
    grey.setColor(QPalette::WindowText, QColor(0x61, 0x61, 0x61));
    hint->setPalette(grey);
    hint->setWordWrap(true);
    return hint;
}

// The bracket appears only when the list is shorter than the total: 12 events with 10 listed gives
// "12 events (the newest 10 listed)", while 1 of 1 gives "1 event".
QString eventsTitleText(std::uint64_t total, std::size_t listed) {
    QString text = qtext(groupedCount(total)) + (total == 1 ? " event" : " events");
    if (listed < total) {
        text += " (the newest " + qtext(groupedCount(listed)) + " listed)";
    }
    return text;
}

}  // namespace

TrendsBody::TrendsBody(const RunReadings& readings, RunLimits& limits, QWidget* parent)
    : TrendsBody(&readings, nullptr, limits, parent) {}

TrendsBody::TrendsBody(const ReadingsStore& recording, RunLimits& limits, QWidget* parent)
    : TrendsBody(nullptr, &recording, limits, parent) {}

// Members are initialised in the order the class declares them, not in the order written here, so
// lower_ must be declared before the two panels that take it as parent, and each panel before its
// own children. The readings, the recording and the limits are held, not owned: they must outlive
// this widget.
TrendsBody::TrendsBody(const RunReadings* readings, const ReadingsStore* recording,
                       RunLimits& limits, QWidget* parent)
    : Body(parent),
      readings_(readings),
      recording_(recording),
      limits_(limits),
      view_(new TrendsView(this)),
      fourthChart_(new QComboBox(this)),
      follow_(new QPushButton("Follow", this)),
      limitsButton_(new QPushButton("Limits…", this)),
      saveImageButton_(new QPushButton("Save image…", this)),
      lower_(new QWidget(this)),
      eventsPanel_(new QWidget(lower_)),
      eventsTitle_(new QLabel(eventsPanel_)),
      events_(new LimitEventList(eventsPanel_)),
      statisticsPanel_(new QWidget(lower_)),
      statisticsText_(new QLabel(statisticsPanel_)) {
    // The order counts: the handler below takes index 1 as the angle and any other as reactive
    // power.
    fourthChart_->addItems({"Reactive power", "Angle"});
    follow_->setToolTip("Follow the newest reading (End)");
    limitsButton_->setToolTip("Set low and high limits: each excursion beyond one is an event");
    setTabOrder(saveImageButton_, view_);  // Tab reads the header before the charts under it
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel("Fourth chart:", this));
    header->addWidget(fourthChart_);
    header->addStretch();
    header->addWidget(follow_);
    header->addWidget(limitsButton_);
    header->addWidget(saveImageButton_);

    auto* eventsColumn = new QVBoxLayout(eventsPanel_);
    eventsColumn->setContentsMargins(0, 0, 0, 0);
    eventsColumn->addWidget(eventsTitle_);
    eventsColumn->addWidget(events_, 1);
    auto* statisticsColumn = new QVBoxLayout(statisticsPanel_);
    statisticsColumn->setContentsMargins(0, 0, 0, 0);
    auto* statisticsButtons = new QHBoxLayout;
    auto* copy = new QPushButton("Copy", statisticsPanel_);
    auto* save = new QPushButton("Save readings…", statisticsPanel_);
    auto* close = new QPushButton("Close", statisticsPanel_);
    statisticsButtons->addWidget(new QLabel("<b>Statistics of the span</b>", statisticsPanel_));
    statisticsButtons->addStretch();
    statisticsButtons->addWidget(copy);
    statisticsButtons->addWidget(save);
    statisticsButtons->addWidget(close);
    statisticsColumn->addLayout(statisticsButtons);
    statisticsText_->setTextFormat(Qt::PlainText);
    statisticsText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statisticsText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statisticsText_->setWordWrap(true);
    // The strip's height is fixed, so statistics that need more lines scroll. The resizable widget
    // keeps the label as wide as the area, which lets its text wrap.
    auto* scrolled = new QScrollArea(statisticsPanel_);
    scrolled->setWidget(statisticsText_);
    scrolled->setWidgetResizable(true);
    scrolled->setFrameShape(QFrame::NoFrame);
    statisticsColumn->addWidget(scrolled, 1);
    auto* lowerRow = new QHBoxLayout(lower_);
    lowerRow->setContentsMargins(0, 0, 0, 0);
    lowerRow->addWidget(eventsPanel_, 1);
    lowerRow->addWidget(statisticsPanel_, 1);
    lower_->setFixedHeight(lowerHeight);
    eventsPanel_->hide();
    statisticsPanel_->hide();
    lower_->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(4);
    column->addLayout(header);
    column->addWidget(hintLabel(this, recording_ != nullptr));
    column->addWidget(view_, 1);
    column->addWidget(lower_);

    // activated comes from the user's choice alone, not from an index set in code.
    connect(fourthChart_, &QComboBox::activated, this, [this](int index) {
        fourth_ = index == 1 ? FourthChart::angle : FourthChart::reactivePower;
        chooseCharts();
    });
    // The span is changed in place, so the view has to be told. The focus goes back to the charts,
    // or the next keys would go to the button.
    connect(follow_, &QPushButton::clicked, this, [this] {
        view_->span().follow();
        view_->spanChanged();
        view_->setFocus();
    });
    connect(limitsButton_, &QPushButton::clicked, this, &TrendsBody::editLimits);
    connect(saveImageButton_, &QPushButton::clicked, this, &TrendsBody::saveImage);
    connect(view_, &TrendsView::spanMoved, this, &TrendsBody::showFollowing);
    connect(view_, &TrendsView::spanMarked, this, &TrendsBody::markSpan);
    // A click that follows a double click is dropped, as the double click has its own meaning for
    // the charts. The exchange clears the flag as it reads it, so one click at most is swallowed.
    connect(view_, &TrendsView::clickedAt, this, [this](std::int64_t time) {
        if (!std::exchange(doubleClicked_, false)) {
            emit cursorAsked(time);
        }
    });
    view_->installEventFilter(this);
    follow_->setVisible(recording_ == nullptr);  // a recording does not grow
    // Enter on the list, or a click; after a click the keys move the charts again (Tab goes back
    // to the list).
    connect(events_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        showLimitEvent(static_cast<std::size_t>(events_->row(item)));
    });
    connect(events_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        showLimitEvent(static_cast<std::size_t>(events_->row(item)));
        view_->setFocus(Qt::OtherFocusReason);
    });
    setTabOrder(view_, events_);
    connect(copy, &QPushButton::clicked, this, &TrendsBody::copyStatistics);
    connect(save, &QPushButton::clicked, this, &TrendsBody::saveSpanReadings);
    // Without statistics_ the copy and save slots do nothing. The panel is hidden before
    // showLowerPanels(), which reads the panels' state to decide on the strip.
    connect(close, &QPushButton::clicked, this, [this] {
        statistics_.reset();
        view_->setMarked(std::nullopt);
        statisticsPanel_->hide();
        showLowerPanels();
    });
    connect(&limits_, &RunLimits::eventsChanged, this, &TrendsBody::fillEvents);
    connect(&limits_, &RunLimits::limitsChanged, this,
            [this] { view_->setLimits(limits_.limits()); });

    // The signals connected above tell only of later changes, so the limits, store, charts, note
    // and events of this moment are put in by hand.
    view_->setLimits(limits_.limits());
    view_->setStore(store());
    chooseCharts();
    showNote();
    fillEvents();
    refreshEverySecond();
    tick();
    view_->setFocus();
}

// The charts of the wiring the device sends now, and the fourth as chosen.
void TrendsBody::chooseCharts() {
    view_->setCharts(trendsCharts(wiring_, fourth_));
}

// Without a store the reason is read through readings_, which is null for a recording: this branch
// relies on a missing store occurring in a live run only.
void TrendsBody::showNote() {
    if (store() == nullptr) {
        view_->setNote(readings_->notKept()
                           ? "The readings over time are not kept: " +
                                 QString::fromUtf8(readings_->notKept()->c_str())
                           : QString("The readings over time are kept only while the run's trace "
                                     "is kept on disk."));
    } else {
        view_->setNote(emptyNote());
    }
}

void TrendsBody::emptyNoteChanged() {
    showNote();
}

void TrendsBody::refresh() {
    const ReadingsStore* kept = store();
    // An empty store has no last reading: size() - 1 below would wrap around to a huge index.
    if (kept == nullptr || kept->empty()) {
        showNote();
        view_->readingsChanged();
        return;
    }
    // Reading the store may throw. The catch leaves the charts and period as they stand, and the
    // view is still told to draw.
    try {
        // The device's frame period, once a minute of readings: what makes a gap.
        if (framePeriodAt_ == 0 || kept->size() >= framePeriodAt_ + 60) {
            // With a first measure at 10 readings, the next comes at 70. The count is noted before
            // the measuring, so a measure that throws is also tried again only 60 readings later.
            framePeriodAt_ = kept->size();
            view_->setFramePeriod(framePeriodSeconds(*kept));
        }
        // The newest reading decides the wiring, and the charts are chosen again only when it
        // differs from the last one seen.
        const char wiring = kept->at(kept->size() - 1).wiring;
        if (wiring != wiring_) {
            wiring_ = wiring;
            chooseCharts();
        }
    } catch (const std::exception&) {
        // The view says what is wrong with the store when it draws from it.
    }
    view_->readingsChanged();
    showFollowing();
}

void TrendsBody::showCursor(std::optional<std::int64_t> time) {
    view_->setCursorTime(time);
}

// The button is greyed while the view follows already. This runs on each move of the span and at
// the end of a refresh.
void TrendsBody::showFollowing() {
    follow_->setEnabled(!view_->span().following());
}

// With no limit set the panel is hidden and its old title and rows are left as they were; they are
// filled anew once a limit is set.
void TrendsBody::fillEvents() {
    const bool any = limits_.any();
    eventsPanel_->setVisible(any);
    showLowerPanels();
    if (!any) {
        return;
    }
    shownEvents_ = limits_.events();
    QString title = eventsTitleText(shownEvents_.total, shownEvents_.newest.size());
    if (limits_.failure()) {
        title += " · stopped: " + QString::fromUtf8(limits_.failure()->c_str());
    }
    eventsTitle_->setText(title);
    events_->showEvents(shownEvents_.newest);
}

void TrendsBody::showLimitEvent(std::size_t row) {
    const LimitEvent* chosen = events_->eventAt(static_cast<int>(row));
    if (chosen == nullptr) {
        return;
    }
    const LimitEvent& event = *chosen;
    // Half the event's length is shown on each side, but at least 5 seconds. An event from 100 to
    // 140 shows 80 to 161; one from 100 to 104 has a half of 2, raised to 5, and shows 95 to 110.
    // The 1 added below keeps the event's last second inside, as the span's end is exclusive.
    const std::int64_t around = std::max<std::int64_t>(5, (event.end - event.start) / 2);
    view_->span().show(event.start - around, event.end + 1 + around);
    view_->spanChanged();
}

bool TrendsBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::MouseButtonDblClick) {
        doubleClicked_ = true;
    } else if (watched == view_ && event->type() == QEvent::MouseButtonPress) {
        // A new press clears the flag, so a double click that brought no clickedAt does not
        // swallow the next single click.
        doubleClicked_ = false;
    } else if (watched == view_ && event->type() == QEvent::ShortcutOverride &&
               recording_ != nullptr) {
        // Home is also the window's key to the first reading: over the charts it is theirs.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send Home to the charts as a plain key press instead of
        // setting off the window's shortcut.
        if (key->key() == Qt::Key_Home && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return Body::eventFilter(watched, event);
}

// An empty or reversed span is ignored, and what the panel showed before stays.
void TrendsBody::markSpan(std::int64_t from, std::int64_t to) {
    if (store() == nullptr || to <= from) {
        return;
    }
    try {
        statistics_ = spanStatistics(*store(), view_->shownSeries(), from, to);
    } catch (const std::exception& e) {
        // The error takes the place of the figures, and with statistics_ empty there is nothing to
        // copy or save.
        statistics_.reset();
        statisticsText_->setText(QString::fromUtf8(e.what()));
        statisticsPanel_->show();
        showLowerPanels();
        return;
    }
    statisticsText_->setText(qtext(statisticsText(*statistics_)));
    view_->setMarked(TrendsView::Span{from, to});
    statisticsPanel_->show();
    showLowerPanels();
}

// The room under the charts is taken only while it shows the events or the statistics.
void TrendsBody::showLowerPanels() {
    // isVisibleTo() asks whether a panel would show if lower_ did. isVisible() is false for both
    // while lower_ is hidden, so the strip could not open again.
    lower_->setVisible(eventsPanel_->isVisibleTo(lower_) || statisticsPanel_->isVisibleTo(lower_));
}

void TrendsBody::copyStatistics() {
    if (statistics_) {
        QApplication::clipboard()->setText(qtext(statisticsText(*statistics_)));
    }
}

void TrendsBody::saveSpanReadings() {
    if (!statistics_ || store() == nullptr) {
        return;
    }
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // With no download location the path would begin at the root, so no folder is made.
    if (!downloads.isEmpty()) {
        QDir().mkpath(downloads + "/documentsKelvaro");
    }
    // Named as every readings CSV, after the span's first moment.
    const QString offered = qpath(offeredReadingsFile(
        pathOf(downloads), localTimeOf(static_cast<std::time_t>(statistics_->from))));
    const QString path = QFileDialog::getSaveFileName(this, "Save the span's readings to", offered,
                                                      "CSV files (*.csv)", nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) {
        return;
    }
    // The ui:: picks the free function: inside the class the bare name finds this method.
    const SpanSaveOutcome outcome =
        ui::saveSpanReadings(this, *store(), statistics_->from, statistics_->to, path);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    auto* box = new QMessageBox(outcome.saved ? QMessageBox::Information : QMessageBox::Warning,
                                "Save readings", outcome.message, QMessageBox::Close, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TrendsBody::editLimits() {
    auto* dialog = new LimitsDialog(limits_.limits(), wiring_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The limits are read from the dialog when it is accepted, and the store is asked for then
    // too, not when the dialog opens.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { limits_.setLimits(dialog->limits(), store()); });
    dialog->open();
}

std::vector<std::string> TrendsBody::captionLines() const {
    return trendsImageCaption(view_->charts(), view_->shownSeries(), view_->span().from(),
                              view_->span().to(), limits_.limits());
}

QImage TrendsBody::chartsImage() {
    // The pointer is hidden just while the picture is taken, so that it does not end up in the
    // saved image.
    view_->setPointerShown(false);
    QImage image = captionedPicture(*view_, captionLines());
    view_->setPointerShown(true);
    return image;
}

QString TrendsBody::chartsImageName() const {
    // The span's end is exclusive, so the name takes the last second shown: a span ending at 3600
    // is named after 3599.
    return qtext(
        imageFileName({"Trends"}, localTimeOf(static_cast<std::time_t>(view_->span().to() - 1))));
}

void TrendsBody::saveImage() {
    // The picture and its name are made before the call asks anything, so the image holds the
    // charts as they stood at the click, even if readings arrive meanwhile.
    askAndSaveImage(*this, chartsImage(), chartsImageName());
}

}  // namespace kelvaro::ui
