// The limits set on the run's quantities and the events they make, kept by the window for the
// whole run whatever screen is shown: the status counts the events, the Trends screen lists them.
#pragma once

#include <QObject>

#include <optional>
#include <string>

#include "store/readings_store.h"
#include "views/limit_events.h"

namespace kelvaro::ui {

class RunLimits : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    const QuantityLimits& limits() const { return watch_.limits(); }
    bool any() const;
    // New limits: the events are found again over the whole run.
    void setLimits(const QuantityLimits& limits, const ReadingsStore* store);
    // Takes the readings kept since the last call. A damaged store stops the events, and why is
    // kept in failure().
    void catchUp(const ReadingsStore* store);

    LimitEvents events() const { return watch_.events(); }
    std::uint64_t total() const { return watch_.total(); }
    const std::optional<std::string>& failure() const { return failure_; }

  signals:
    void limitsChanged();
    // More events, or some of them longer.
    void eventsChanged();

  private:
    LimitWatch watch_{QuantityLimits{}};
    std::optional<std::string> failure_;
};

// "voltage_V=207.0:253.0;current_A=:16.0": the limits as the settings keep them.
std::string limitsText(const QuantityLimits& limits);
// The limits of such a text; an entry that does not read is left out.
QuantityLimits limitsOfText(const std::string& text);

}  // namespace kelvaro::ui
