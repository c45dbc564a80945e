// "Save readings…" of the Trends screen: the readings of a span written to a new readings CSV,
// a slice at a time under a progress dialog with Cancel, so that a month's span never freezes
// the window; the acquisition goes on meanwhile.
#pragma once

#include <QString>

#include <cstdint>

#include "store/readings_store.h"

class QWidget;

namespace kelvaro::ui {

struct SpanSaveOutcome {
    bool saved = false;
    QString message;  // what the user is told
};

SpanSaveOutcome saveSpanReadings(QWidget* parent, const ReadingsStore& store, std::int64_t from,
                                 std::int64_t to, const QString& path);

}  // namespace kelvaro::ui
