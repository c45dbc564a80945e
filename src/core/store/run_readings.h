// This run's readings over time: a store beside the run's journal, fed with every frame that the
// acquisition decodes. The journal stays the record of the run: a store that cannot be made or
// written says why and takes no more, and a store can always be made again from the journal.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/acquisition_loop.h"
#include "store/readings_store.h"

namespace kelvaro {

// Beside the journal: trace-2026-12-17-091405-4711.readings.
std::filesystem::path readingsPathFor(const std::filesystem::path& journal);

class RunReadings : public FrameListener {
  public:
    RunReadings() = default;
    RunReadings(const RunReadings&) = delete;
    RunReadings& operator=(const RunReadings&) = delete;
    ~RunReadings() override;

    // Starts the store at path, which must not exist. When it cannot be made, notKept() says why.
    void keepIn(const std::filesystem::path& path);
    // Never throws: a failed write is kept in notKept(), and the store takes no more.
    void frameStored(const FrameRecords& records, const LocalTime& pollTime) override;

    // Nothing before keepIn, or when the store could not be made.
    const ReadingsStore* store() const { return store_.get(); }
    const std::optional<std::string>& notKept() const { return notKept_; }

    // A normal end: the store goes, as the journal does.
    void endRun();

  private:
    std::unique_ptr<ReadingsStore> store_;
    std::filesystem::path path_;
    std::optional<std::string> notKept_;
};

// Removes the stores that no run feeds: beside the journals that runs left behind (each can be
// made again from its journal) and those whose journal is gone. Those of running programs stay.
void removeLeftoverReadings(const std::filesystem::path& folder,
                            const std::vector<std::filesystem::path>& leftoverJournals);

// A store made at storePath from the frames of a journal, as the acquisition decoded them: a
// frame that does not decode exactly is left out, as it was live. Throws TraceJournalError when
// the journal cannot be read, FileError when the store cannot be written.
std::unique_ptr<ReadingsStore> storeFromJournal(const std::filesystem::path& journal,
                                                const std::filesystem::path& storePath);

}  // namespace kelvaro
