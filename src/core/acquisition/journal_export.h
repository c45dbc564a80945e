// The timestamped text of a journal, written out a piece at a time: the CSV file of a trace of
// any length costs a megabyte of memory, and may run off the user-interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace kelvaro {

struct JournalExport {
    bool complete = false;  // false when it was told to stop
    std::uint64_t lines = 0;
};

// Reads the journal's records up to end and hands their timestamped text to write, in pieces of
// about a megabyte. Before each piece goOn is asked, with the bytes of the journal read so far;
// false stops it. Throws TraceJournalError when the journal cannot be read, and whatever write
// throws.
JournalExport writeTimestampedText(const std::filesystem::path& journal, std::uint64_t end,
                                   const std::function<void(std::string_view)>& write,
                                   const std::function<bool(std::uint64_t)>& goOn);

}  // namespace kelvaro
