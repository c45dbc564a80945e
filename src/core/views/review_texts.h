// What the window says while a recording is open: its name and where the cursor stands, the
// live status kept small beside it, and the speeds it plays at.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "recordings/recording_readings.h"
#include "text/local_time.h"

namespace kelvaro {

// "kelvaroData-2026-12-17 09.14.csv · 2026-12-17 14:03:07, reading 1,204 of 86,400"; reading
// counts from 1. The cursor's time in the machine's zone, with its offset where it reads two
// ways.
std::string reviewTitle(std::string_view fileName, const LocalTime& cursor, std::uint64_t reading,
                        std::uint64_t count);

// "Opening kelvaroData-2026-12-17 09.14.csv… 12,345 readings read"
std::string openingText(std::string_view fileName, std::uint64_t readings);

// Over a recording that is not whole or in order: "57 lines could not be read (the first at line
// 1,204) · 3 readings go back in time from the one before (…)", a journal's "· 2 damaged records
// skipped"; empty for a whole one.
std::string recordingBanner(const RecordingContent& content);

// Over the Debug screen's lines of a recording: "The lines of kelvaroData-2026-12-17 09.14.csv;
// those of the reading at the cursor are marked." (a journal's: "The trace of run.ktrace; …").
std::string recordingTraceCaption(RecordingKind kind, std::string_view fileName);

// "live: Connected to /dev/ttyACM0"
std::string liveStatus(std::string_view status);

// Recorded seconds a second of play.
inline constexpr std::array<int, 4> playSpeeds = {1, 10, 60, 600};
// "600×"
std::string speedText(int speed);

}  // namespace kelvaro
