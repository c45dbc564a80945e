/*
 * Finds limit events by running a LimitWatch over the readings store, and turns limits into one
 * line of text and back. Setting limits replaces the watch and reads the store through catchUp;
 * later calls of catchUp carry the same watch on. An exception from the store is kept in failure_,
 * and catchUp then does nothing until limits are set again.
 */
#include "run_limits.h"

#include <sstream>

namespace kelvaro::ui {

bool RunLimits::any() const {
    const QuantityLimits& all = limits();
    return std::any_of(all.begin(), all.end(), [](const Limits& l) { return l.any(); });
}

void RunLimits::setLimits(const QuantityLimits& limits, const ReadingsStore* store) {
    watch_ = LimitWatch(limits);
    // Must come before catchUp, which returns at once while a failure is kept.
    failure_.reset();
    catchUp(store);
    emit limitsChanged();
    // Emitted even if catchUp found nothing: the old limits' events are gone.
    emit eventsChanged();
}

void RunLimits::catchUp(const ReadingsStore* store) {
    if (store == nullptr || failure_ || !any()) {
        return;
    }
    const std::uint64_t before = watch_.changes();
    try {
        watch_.catchUp(*store);
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
    // Compared after a throw too, so events found before the failure are still announced.
    if (watch_.changes() != before) {
        emit eventsChanged();
    }
}

std::string limitsText(const QuantityLimits& limits) {
    std::string text;
    for (std::size_t column = 0; column < readingColumns; ++column) {
        if (limits[column].any()) {
            if (!text.empty()) {
                text += ';';
            }
            text += limitText(column, limits[column]);
        }
    }
    return text;
}

QuantityLimits limitsOfText(const std::string& text) {
    QuantityLimits limits{};
    std::istringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        try {
            const auto [column, limit] = parseLimitText(entry);
            // When a column comes twice, the later entry wins.
            limits[column] = limit;
        } catch (const std::invalid_argument&) {
            // Written by another version, or by hand: the other limits stand.
        }
    }
    return limits;
}

}  // namespace kelvaro::ui
