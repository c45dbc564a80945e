#include "drain_waker.h"

#include <QSocketNotifier>
#include <QTimer>

namespace kelvaro::ui {

DrainWaker::DrainWaker(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &DrainWaker::drainDue);
}

DrainWaker::~DrainWaker() = default;

void DrainWaker::follow(std::optional<int> descriptor, int intervalMs) {
    timer_->setInterval(intervalMs);
    if (!descriptor) {
        notifier_.reset();
        timer_->setSingleShot(false);
        if (!timer_->isActive()) {
            timer_->start();
        }
        return;
    }
    const bool wasOnTimer = notifier_ == nullptr;
    if (notifier_ == nullptr || notifier_->socket() != *descriptor) {
        notifier_ = std::make_unique<QSocketNotifier>(*descriptor, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &DrainWaker::inputArrived);
    }
    timer_->setSingleShot(true);
    if (wasOnTimer) {
        timer_->stop();
    }
    // While a drain is due, input is not watched: it would only say again that bytes wait.
    // Enabled again on every call, since the toolkit disables a notifier it finds invalid.
    notifier_->setEnabled(!timer_->isActive());
}

void DrainWaker::drained() {
    if (notifier_ != nullptr) {
        timer_->stop();
    }
}

void DrainWaker::stop() {
    notifier_.reset();
    timer_->stop();
}

void DrainWaker::inputArrived() {
    notifier_->setEnabled(false);
    timer_->start();
}

}  // namespace kelvaro::ui
