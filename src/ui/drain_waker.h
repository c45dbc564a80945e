// When the window drains the port. Where the port gives a descriptor, the window sleeps until
// bytes arrive and drains one drain interval later, so that a frame a second wakes it twice a
// second rather than at every interval, and a steady stream is still drained at the interval.
// Elsewhere (Windows, no port, a library that cannot say) it drains at every interval.
#pragma once

#include <QObject>

#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace kelvaro::ui {

class DrainWaker : public QObject {
    Q_OBJECT
  public:
    explicit DrainWaker(QObject* parent = nullptr);
    ~DrainWaker() override;

    // Told after each drain and whenever the port may have been opened or closed: a
    // descriptor watched must never outlive the port it belongs to.
    void follow(std::optional<int> descriptor, int intervalMs);
    // The port was read to its end by other means (the period's poll): the drain the bytes
    // asked for is no longer due, and the next bytes ask again once told to follow.
    void drained();
    // Sleeps until told again.
    void stop();

    bool waitsOnInput() const { return notifier_ != nullptr; }
    QTimer* timer() const { return timer_; }

  signals:
    void drainDue();

  private:
    void inputArrived();

    QTimer* timer_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kelvaro::ui
