// The names the tool offers its CSV files: one scheme for the trace and every readings CSV,
// "kelvaroKind-yyyy-MM-dd kk.mm", and never the name of a file already there.
#include <gtest/gtest.h>

#include <fstream>

#include "files/new_file.h"
#include "temporary_folder.h"
#include "text/utf8_path.h"
#include "views/csv_export.h"

namespace kelvaro {
namespace {

TEST(SavedFileNames, ReadingsFollowTheTracesScheme) {
    const struct {
        LocalTime time;
        const char* trace;
        const char* readings;
    } cases[] = {
        {{2026, 12, 17, 9, 14, 59},
         "kelvaroData-2026-12-17 09.14.csv",
         "kelvaroReadings-2026-12-17 09.14"},
        // The hour after midnight is 24, as in the trace's name.
        {{2024, 3, 5, 0, 5, 0},
         "kelvaroData-2024-03-05 24.05.csv",
         "kelvaroReadings-2024-03-05 24.05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exportFileName(c.time), c.trace);
        EXPECT_EQ(readingsFileStem(c.time), c.readings);
    }
}

// What a save dialog is offered: the name, or once it is taken (by a file or a link, even a
// dangling one), the next free one, as a save the program names takes it.
TEST(SavedFileNames, TheOfferedReadingsFileIsFree) {
    const test::TemporaryFolder downloads;
    const LocalTime time{2026, 12, 17, 9, 14, 0};
    const auto folder = exportFolder(downloads.path());
    std::filesystem::create_directories(folder);
    const auto named = [&](const char* name) { return folder / name; };
    EXPECT_EQ(offeredReadingsFile(downloads.path(), time),
              named("kelvaroReadings-2026-12-17 09.14.csv"));
    std::ofstream(named("kelvaroReadings-2026-12-17 09.14.csv")) << "taken";
    EXPECT_EQ(offeredReadingsFile(downloads.path(), time),
              named("kelvaroReadings-2026-12-17 09.14 (2).csv"));
    std::error_code unsupported;
    std::filesystem::create_symlink(folder / "nowhere",
                                    named("kelvaroReadings-2026-12-17 09.14 (2).csv"), unsupported);
    if (!unsupported) {
        EXPECT_EQ(offeredReadingsFile(downloads.path(), time),
                  named("kelvaroReadings-2026-12-17 09.14 (3).csv"));
    }
    EXPECT_EQ(freeNameCandidate(folder, "kelvaroData-2026-12-17 09.14", ".csv", 2),
              named("kelvaroData-2026-12-17 09.14 (2).csv"));
}

}  // namespace
}  // namespace kelvaro
