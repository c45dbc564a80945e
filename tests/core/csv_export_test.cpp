#include "views/csv_export.h"

#include <gtest/gtest.h>

#include "text/utf8_path.h"

namespace kelvaro {
namespace {

TEST(CsvExport, TheFileNameWritesTheHourAfterMidnightAs24) {
    EXPECT_EQ(exportFileName({2024, 3, 5, 0, 5, 59}), "kelvaroData-2024-03-05 24.05.csv");
    EXPECT_EQ(exportFileName({2026, 12, 17, 14, 5, 1}), "kelvaroData-2026-12-17 14.05.csv");
    EXPECT_EQ(exportFolder("/home/ana/Downloads"), "/home/ana/Downloads/documentsKelvaro");
#ifdef _WIN32
    EXPECT_EQ(saveButtonTooltip("C:/Users/ana/Downloads"),
              "save CSV file (C:\\Users\\ana\\Downloads\\documentsKelvaro)");
    // A user name past the ANSI code page: the tooltip is UTF-8 like every other text.
    EXPECT_EQ(saveButtonTooltip(pathFromUtf8("C:/Users/Łukasz/Downloads")),
              "save CSV file (C:\\Users\\Łukasz\\Downloads\\documentsKelvaro)");
#else
    EXPECT_EQ(saveButtonTooltip("/home/ana/Downloads"),
              "save CSV file (/home/ana/Downloads/documentsKelvaro)");
#endif
}

TEST(CsvExport, TheOutcomeSaysHowManyLinesAndWhere) {
    EXPECT_EQ(lineCount(""), 0u);
    EXPECT_EQ(lineCount("a\nb\n"), 2u);
    // A last line without a line feed still counts, so one line feed gives two lines here.
    EXPECT_EQ(lineCount("a\nb"), 2u);
    EXPECT_EQ(groupedCount(1204), "1,204");
    EXPECT_EQ(groupedCount(999), "999");
    EXPECT_EQ(groupedCount(1234567), "1,234,567");
    EXPECT_EQ(savedText(1204, "/d/k.csv"), "Saved 1,204 lines to /d/k.csv");
    EXPECT_EQ(savedText(1, "/d/k.csv"), "Saved 1 line to /d/k.csv");
    EXPECT_EQ(notSavedText("/d/k.csv", "No space left on device"),
              "Could not save /d/k.csv: No space left on device");
}

// An opened recording that keeps no line of the device has no trace to save: the screen says
// which file, and what it keeps instead.
TEST(CsvExport, ARecordingWithoutTheDevicesLinesSaysWhyNothingIsSaved) {
    EXPECT_EQ(noDeviceLinesText(RecordingKind::readingsCsv, "kelvaroReadings-2026-12-17 09.14.csv"),
              "Could not save the trace: kelvaroReadings-2026-12-17 09.14.csv (a readings CSV) "
              "keeps the readings, not the lines the device sent");
    EXPECT_EQ(noDeviceLinesText(RecordingKind::jsonLines, "run.jsonl"),
              "Could not save the trace: run.jsonl (JSON lines) keeps the readings, not the lines "
              "the device sent");
    EXPECT_TRUE(keepsDeviceLines(RecordingKind::traceCsv));
    EXPECT_TRUE(keepsDeviceLines(RecordingKind::journal));
}

}  // namespace
}  // namespace kelvaro
