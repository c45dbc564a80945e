/*
 * Feeds one run's decoded frames into a readings store on disk and deletes that store when the run
 * ends normally. keepIn must succeed before frameStored keeps anything; from then on the first
 * failed write stops further appends. The free functions clear stores left by earlier runs and
 * rebuild one from a journal, turning frames into readings just as the live path does.
 */
#include "store/run_readings.h"

#include "acquisition/frame_parser.h"
#include "acquisition/journal_format.h"
#include "acquisition/trace_journals.h"
#include "errors.h"
#include "files/file_error.h"

namespace kelvaro {

std::filesystem::path readingsPathFor(const std::filesystem::path& journal) {
    std::filesystem::path path = journal;
    return path.replace_extension(".readings");
}

RunReadings::~RunReadings() = default;

void RunReadings::keepIn(const std::filesystem::path& path) {
    try {
        store_ = std::make_unique<ReadingsStore>(path);
        path_ = path;
        notKept_.reset();
    } catch (const FileError& e) {
        // With no store held, endRun returns early, so a file that already stood at path is not
        // deleted.
        store_.reset();
        notKept_ = e.what();
    }
}

void RunReadings::frameStored(const FrameRecords& records, const LocalTime& pollTime) {
    if (store_ == nullptr || notKept_) {
        return;
    }
    try {
        store_->append(storedReadingOf(records, pollTime));
    } catch (const FileError& e) {
        notKept_ = e.what();  // what was written before stays readable
    }
}

void RunReadings::endRun() {
    if (store_ == nullptr) {
        return;
    }
    // Destroyed before the removal so that its file is closed: Windows refuses to delete a file
    // held open without delete sharing.
    store_.reset();
    std::error_code ignored;  // a store left behind is removed at the next start
    std::filesystem::remove(path_, ignored);
}

void removeLeftoverReadings(const std::filesystem::path& folder,
                            const std::vector<std::filesystem::path>& leftoverJournals) {
    std::error_code ignored;  // one that cannot be removed is tried again at the next start
    for (const auto& journal : leftoverJournals) {
        std::filesystem::remove(readingsPathFor(journal), ignored);
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        // A copy, since replace_extension below changes it in place while entry.path() must still
        // name the store.
        std::filesystem::path journal = entry.path();
        if (entry.path().extension() == ".readings" &&
            !std::filesystem::exists(journal.replace_extension(journalExtension), ignored)) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

std::unique_ptr<ReadingsStore> storeFromJournal(const std::filesystem::path& journal,
                                                const std::filesystem::path& storePath) {
    // Opened first, so a journal that fails to open leaves no new store file.
    JournalReader reader(journal);
    auto store = std::make_unique<ReadingsStore>(storePath);
    JournalRecord record;
    FrameRecords records{};
    while (reader.next(record)) {
        try {
            decodeFrame(record.lines, records);
        } catch (const FormatError&) {
            continue;  // traced, never stored
        }
        store->append(storedReadingOf(records, record.pollTime));
    }
    return store;
}

}  // namespace kelvaro
