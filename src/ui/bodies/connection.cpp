#include "bodies/connection.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "config/app_config.h"
#include "errors.h"
#include "keyboard_rules.h"
#include "qt_text.h"
#include "ui_style.h"

namespace kelvaro::ui {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QLabel* heading(const QString& words, QWidget* parent) {
    auto* label = new QLabel(words, parent);
    QFont font = label->font();
    font.setPixelSize(20);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

Connection::Connection(const AppEnvironment& environment, QWidget* parent)
    : Body(parent),
      environment_(environment),
      portList_(new QComboBox(this)),
      speedList_(new QComboBox(this)),
      connectButton_(new QPushButton("Connect", this)),
      disconnectButton_(new QPushButton("Disconnect", this)),
      rescanButton_(new QPushButton("Rescan", this)),
      errorLine_(new QLabel(this)),
      periodField_(new QLineEdit(this)) {
    portList_->setMinimumSize(300, 36);
    makeOrange(*connectButton_);
    makeOrange(*disconnectButton_);
    disconnectButton_->hide();
    // The common speeds, and any other typed.
    speedList_->setEditable(true);
    speedList_->setInsertPolicy(QComboBox::NoInsert);
    for (const int speed : commonBaudRates) {
        speedList_->addItem(QString::number(speed));
    }
    speedList_->setCurrentIndex(-1);
    speedList_->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}"), speedList_));
    speedList_->setMinimumWidth(120);
    makeOrange(*rescanButton_);
    errorLine_->setStyleSheet("color: #C62828;");
    errorLine_->setAlignment(Qt::AlignCenter);
    errorLine_->setWordWrap(true);
    errorLine_->setTextFormat(Qt::PlainText);
    errorLine_->hide();
    periodField_->setFixedSize(80, 30);
    periodField_->setAlignment(Qt::AlignCenter);
    periodField_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), periodField_));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(connectButton_);
    buttons->addWidget(disconnectButton_);
    buttons->addSpacing(16);
    buttons->addWidget(rescanButton_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(heading("Select the Port Coms on wich the Kelvaro is connected :", this));
    layout->addSpacing(16);
    layout->addWidget(portList_, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto* speedRow = new QHBoxLayout;
    speedRow->addStretch();
    speedRow->addWidget(new QLabel("Line speed :", this));
    speedRow->addWidget(speedList_);
    speedRow->addWidget(new QLabel("baud", this));
    speedRow->addStretch();
    layout->addLayout(speedRow);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layout->addWidget(errorLine_);
    layout->addSpacing(32);
    layout->addWidget(heading("Enter the number of seconds for a refresh of the data :", this));
    layout->addSpacing(8);
    auto* periodRow = new QHBoxLayout;
    periodRow->addStretch();
    periodRow->addWidget(periodField_);
    periodRow->addWidget(new QLabel("s", this));
    periodRow->addStretch();
    layout->addLayout(periodRow);
    layout->addStretch();

    // The speed's field, made as the list became editable, is last in the focus chain: what
    // follows it on the screen follows it in the chain too, or Shift+Tab would go to it first.
    chainTabOrder(QList<QWidget*>{speedList_->lineEdit(), connectButton_, disconnectButton_,
                                  rescanButton_, periodField_});

    connect(portList_, &QComboBox::activated, this, &Connection::choosePort);
    connect(connectButton_, &QPushButton::clicked, this, &Connection::connectToPort);
    connect(disconnectButton_, &QPushButton::clicked, this, &Connection::disconnectPort);
    connect(speedList_, &QComboBox::activated, this, &Connection::chooseSpeed);
    connect(speedList_->lineEdit(), &QLineEdit::editingFinished, this, &Connection::chooseSpeed);
    connect(rescanButton_, &QPushButton::clicked, this, &Connection::rescan);
    // A period typed is applied on Enter and when the user goes elsewhere, so the field never
    // shows a period that is not in effect.
    connect(periodField_, &QLineEdit::editingFinished, this, &Connection::enterPeriod);

    createController();
    if (controller_ && !controller_->rememberedPortMissing().empty()) {
        showError(text(controller_->rememberedPortMissing()));
    }
    redraw();
    // The configuration is read after the screen is shown, as its own event.
    QTimer::singleShot(0, this, &Connection::readJson);
}

// If the constructor throws, the optional stays empty and the error is shown. That is why the
// other methods test controller_ before using it.
void Connection::createController() {
    try {
        controller_.emplace(environment_.selected, environment_.backend);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

QString Connection::configPath() const {
    return qpath(environment_.configFile);
}

void Connection::readJson() {
    if (!controller_) {
        return;
    }
    // Cleared first, so that a successful reading leaves no old problem for connectToPort() to
    // report.
    configProblem_.clear();
    try {
        const std::string text = readTextFile(environment_.configFile);
        try {
            controller_->setConfigMap(configObject(text));
        } catch (const ConfigError& e) {
            // An error in the content gets the file's path put before it; one from the reading,
            // caught below, is kept word for word.
            configProblem_ = configPath() + ": " + QString::fromUtf8(e.what());
        }
    } catch (const ConfigError& e) {
        // "Connect" needs the speed, and says then why there is none.
        configProblem_ = QString::fromUtf8(e.what());
    }
    redraw();
}

void Connection::choosePort(int index) {
    showError({});
    if (!controller_ || index < 0) {
        return;
    }
    try {
        controller_->choosePort(portList_->itemText(index).toStdString());
    } catch (const std::exception& e) {
        // The name is taken from the list here, before redraw() empties it. Both values go into
        // one arg() call, so a percent sign in the name is not taken for a place to fill.
        showError(QString("Cannot use %1: %2")
                      .arg(portList_->itemText(index), QString::fromUtf8(e.what())));
    }
    // Emitted after a failure too, since the attempt may still have changed which port is open.
    // redraw() then sets the list to the port the controller holds, not the one clicked.
    emit portChanged();
    redraw();
}

void Connection::connectToPort() {
    showError({});
    if (!controller_) {
        return;
    }
    // The speed used is the one shown, even when its editing has not finished.
    if (speedList_->currentText() != speedShown()) {
        chooseSpeed();
        if (errorLine_->isVisible()) {
            return;
        }
    }
    const QString port = text(controller_->selectedPortName());
    try {
        controller_->connectToPortCom();
    } catch (const ConnectError& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (const ConfigError& e) {
        const QString reason = configProblem_.isEmpty()
                                   ? configPath() + ": " + QString::fromUtf8(e.what())
                                   : configProblem_;
        showError(QString("Cannot connect to %1: %2").arg(port, reason));
    } catch (const std::exception& e) {
        showError(QString("Cannot connect to %1: %2").arg(port, QString::fromUtf8(e.what())));
    }
    emit portChanged();
    const bool keyboardOnConnect = connectButton_->hasFocus();
    redraw();
    // The button pressed goes away: the focus goes to the one that undoes it, not further on.
    if (keyboardOnConnect && disconnectButton_->isVisible()) {
        disconnectButton_->setFocus(Qt::OtherFocusReason);
    }
}

void Connection::disconnectPort() {
    showError({});
    if (controller_) {
        controller_->disconnect();
    }
    emit portChanged();
    const bool keyboardOnDisconnect = disconnectButton_->hasFocus();
    redraw();
    if (keyboardOnDisconnect && connectButton_->isEnabled()) {
        connectButton_->setFocus(Qt::OtherFocusReason);
    }
}

// A speed that breaks the rule of the configuration file is refused with its words, and the
// speed in use comes back.
void Connection::chooseSpeed() {
    // Leaving the field untouched also ends its editing. With 9600 in effect and "9600" in the
    // field this returns before showError({}), so another action's message stays readable.
    if (!controller_ || speedList_->currentText() == speedShown()) {
        return;
    }
    showError({});
    try {
        controller_->chooseBaudRate(baudRateFromText(speedList_->currentText().toStdString()));
    } catch (const ConfigError& e) {
        showError(QString("Cannot use this speed: %1").arg(QString::fromUtf8(e.what())));
    } catch (const ConnectError& e) {
        showError(QString::fromUtf8(e.what()));
    }
    emit portChanged();
    // After a refusal the error line is visible, which makes redraw() restore the speed even while
    // the field has the focus.
    redraw();
}

// Empty when there is no controller or no speed is known; an empty field then counts as unchanged
// in chooseSpeed().
QString Connection::speedShown() const {
    const auto speed = controller_ ? controller_->shownBaudRate() : std::nullopt;
    return speed ? QString::number(*speed) : QString();
}

void Connection::rescan() {
    showError({});
    if (!controller_) {
        // The serial library may be found now: then the configuration is read as at creation.
        createController();
        // Does nothing if the creation failed again, so its message stays.
        readJson();
    } else {
        try {
            controller_->rescan();
        } catch (const std::exception& e) {
            showError(QString("Cannot rescan: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    emit portChanged();
    redraw();
}

void Connection::enterPeriod() {
    showError({});
    // The controller judges the text and tells whether the period took a new value; only then is
    // periodChanged emitted.
    const bool changed =
        controller_ && controller_->enterPeriod(periodField_->text().toStdString());
    redraw();
    if (changed) {
        emit periodChanged();
    }
    if (controller_) {
        // Too large to hold, or emptied: the period in effect comes back.
        periodField_->setText(text(controller_->periodHint()));
    }
}

// A field that has the focus loses it as the screen goes, and says its editing finished: to a
// screen no longer there.
Connection::~Connection() {
    // The child widgets are deleted by the base class, after controller_ and the other members are
    // gone, and enterPeriod() would then use them.
    periodField_->disconnect(this);
}

void Connection::aboutToLeave() {
    // Called while the screen is still whole, so a period typed without Enter counts and
    // periodChanged can still be heard.
    enterPeriod();
}

void Connection::showError(const QString& message) {
    errorLine_->setText(message);
    // The visibility is more than looks: connectToPort() and redraw() read it as the sign of an
    // error, so it must follow the text.
    errorLine_->setVisible(!message.isEmpty());
}

void Connection::redraw() {
    // Emptying and refilling the list changes its current index several times; listeners are
    // spared these passing states.
    const QSignalBlocker quiet(portList_);
    portList_->clear();
    if (!controller_) {
        portList_->setPlaceholderText("No serial port found");
        connectButton_->setEnabled(false);
        return;
    }
    for (const auto& name : controller_->portNames()) {
        portList_->addItem(text(name));
    }
    portList_->setPlaceholderText(controller_->portNames().empty() ? "No serial port found" : "");
    // A selected port that is not in the list gives -1, which leaves nothing chosen.
    portList_->setCurrentIndex(portList_->findText(text(controller_->selectedPortName())));
    connectButton_->setEnabled(controller_->connectEnabled());
    disconnectButton_->setVisible(controller_->isConnected());
    // A speed being typed is not overwritten by the redraw of another action, unless an error is
    // shown.
    if (!speedList_->lineEdit()->hasFocus() || errorLine_->isVisible()) {
        const QSignalBlocker quietSpeed(speedList_);
        // The index comes first: for a typed speed that is not in the list it is -1, which empties
        // the field, and setEditText() then writes the speed.
        speedList_->setCurrentIndex(speedList_->findText(speedShown()));
        speedList_->setEditText(speedShown());
    }
    // Updated even while the field has the focus, so that an emptied field shows the period in
    // effect as its hint.
    periodField_->setPlaceholderText(text(controller_->periodHint()));
    if (!periodField_->hasFocus()) {
        periodField_->setText(text(controller_->periodHint()));
    }
}

}  // namespace kelvaro::ui
