/*
 * Copies the readings between two times from the store into a newly created file, one at a time,
 * behind a cancellable progress dialog. The outcome pairs a success flag with a sentence for the
 * user; a standard exception on the way becomes a failed outcome carrying its text. Cancelling
 * keeps what was already written.
 */
#include "bodies/span_readings_save.h"

#include <QProgressDialog>

#include "qt_text.h"
#include "text/grouped_count.h"
#include "views/readings_csv.h"

namespace kelvaro::ui {

namespace {

constexpr std::uint64_t sliceReadings = 2000;

}  // namespace

SpanSaveOutcome saveSpanReadings(QWidget* parent, const ReadingsStore& store, std::int64_t from,
                                 std::int64_t to, const QString& path) {
    try {
        ReadingsFile file = ReadingsFile::createNew(pathOf(path));
        const auto ranges = store.indicesIn(from, to);
        std::uint64_t total = 0;
        for (const auto& [first, end] : ranges) {
            total += end - first;
        }
        QProgressDialog progress("Saving the readings…", "Cancel", 0, 1000, parent);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        std::uint64_t done = 0;
        for (const auto& [first, end] : ranges) {
            for (std::uint64_t i = first; i < end; ++i) {
                file.append(store.at(i));
                if (++done % sliceReadings == 0) {
                    // Progress runs in thousandths: 2000 of 5000 readings gives 400. The division
                    // cannot meet a zero total, as this point needs 2000 readings done. With a
                    // window-modal dialog setValue also processes events, which lets a click on
                    // Cancel register.
                    progress.setValue(static_cast<int>(done * 1000 / total));
                    if (progress.wasCanceled()) {
                        return {false, "Saving stopped: " + qtext(groupedCount(done)) +
                                           " readings are in " + path + "."};
                    }
                }
            }
        }
        return {true, "Saved " + qtext(groupedCount(done)) +
                          (done == 1 ? " reading" : " readings") + " to " + path + "."};
    } catch (const std::exception& e) {
        return {false, QString::fromUtf8(e.what())};
    }
}

}  // namespace kelvaro::ui
