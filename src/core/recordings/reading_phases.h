// A stored reading given back to the screens as the frame it came from: the records the live
// screens were handed, and their history of 21 readings, so that a recording shows what the
// screens showed live.
#pragma once

#include <cstdint>

#include "acquisition/frame_parser.h"
#include "classes/phases.h"
#include "store/reading.h"
#include "store/readings_store.h"

namespace kelvaro {

// The four records the decoder made of the reading's frame.
FrameRecords recordsOfReading(const StoredReading& reading);

// The screens' history at the reading at index in the store: it and the 20 before it in the
// order kept, each with its time. Throws StoreDamaged, std::out_of_range past the end.
Phases phasesEndingAt(const ReadingsStore& store, std::uint64_t index);

}  // namespace kelvaro
