// The trace CSV of an opened recording, as the Debug screen saves the live one: the lines the
// device sent with the time of their poll, as far as the file was read when it was opened. Written
// out a piece at a time, so that a week's file costs a megabyte of memory, off the user-interface
// thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "recordings/recording_kind.h"

namespace kelvaro {

// Hands the text of the file of that kind up to end to write, in pieces of about a megabyte: a
// trace CSV's own bytes, a journal's records as the live save writes them. Before each piece goOn
// is asked, with the bytes of the file read so far; false stops it, and nothing is returned.
// Returns the count of lines written. Throws RecordingError when the file cannot be read to end
// or is of a kind that keeps no line of the device (keepsDeviceLines), TraceJournalError when a
// journal cannot be read, and whatever write throws.
std::optional<std::uint64_t> writeRecordingTrace(const std::filesystem::path& file,
                                                 RecordingKind kind, std::uint64_t end,
                                                 const std::function<void(std::string_view)>& write,
                                                 const std::function<bool(std::uint64_t)>& goOn);

}  // namespace kelvaro
