// The readings CSV: its rows, its file (a header once, rows appended, whole rows after a full
// disk) and what a user's script reads of it.
#include "views/readings_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "file_size_limit.h"
#include "frames.h"
#include "temporary_folder.h"

namespace kelvaro {
namespace {

constexpr LocalTime pollTime{2024, 5, 2, 14, 3, 7, 120};

FrameRecords recordsOf(const std::string& frame) {
    FrameRecords records;
    decodeFrame(test::bytesOf(frame), records);
    return records;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ReadingsCsv, EachLineIsARowInItsUnits) {
    EXPECT_EQ(
        readingsRows(recordsOf(test::starFrame), pollTime),
        "2024-05-02T14:03:07+02:00,phase1,Star,230.1,5.2,345,,,1150,-300,1140,-310,987,-78,10\n"
        "2024-05-02T14:03:07+02:00,phase2,Star,229.8,4.8,340,,,1050,-380,1045,-385,950,-80,10\n"
        "2024-05-02T14:03:07+02:00,phase3,Star,230.5,5.0,342,,,1100,-350,1090,-355,970,-79,10\n"
        "2024-05-02T14:03:07+02:00,sum,Star,230.1,15.0,342,,,3300,-1030,3275,-1050,2907,-237,"
        "10\n");
    // The second delta line carries no powers: empty, not 0.
    const std::string delta = readingsRows(recordsOf(test::deltaFrame), pollTime);
    EXPECT_NE(delta.find("phase1,Delta,230.9,5.2,350,400.0,20,1150,"), std::string::npos);
    EXPECT_NE(delta.find("phase2,Delta,230.9,4.8,290,400.0,20,,,,,,,10\n"), std::string::npos);
}

// A span saved from the store reads as the frames recorded live: same rows, byte for byte.
TEST(ReadingsCsv, AKeptReadingWritesTheRowsOfItsFrame) {
    for (const std::string& frame : {test::starFrame, test::deltaFrame}) {
        const FrameRecords records = recordsOf(frame);
        EXPECT_EQ(readingsRows(storedReadingOf(records, pollTime)), readingsRows(records, pollTime))
            << frame;
    }
    StoredReading below;
    below.utcOffsetMinutes = -300;
    below.time = 1'797'512'587;
    below.values[seriesIndex({0, 1})] = -5;
    EXPECT_EQ(readingsRows(below).substr(0, 46), "2026-12-17T08:03:07-05:00,phase1,Star,,-0.5,,,");
}

TEST(ReadingsCsv, AFileGetsItsHeaderOnceAndItsRowsAppended) {
    test::TemporaryFolder folder;
    const auto path = folder / "readings.csv";
    {
        ReadingsFile file(path);
        file.append(recordsOf(test::starFrame), pollTime);
        EXPECT_EQ(file.rows(), 4u);
    }
    {
        ReadingsFile again(path);
        again.append(recordsOf(test::deltaFrame), pollTime);
    }
    const std::string text = readAll(path);
    EXPECT_EQ(text, std::string(readingsHeader) +
                        readingsRows(recordsOf(test::starFrame), pollTime) +
                        readingsRows(recordsOf(test::deltaFrame), pollTime));
    EXPECT_THROW(ReadingsFile(folder / "missing" / "r.csv"), ReadingsFileError);
}

// For POSIX systems only: the file size limit that stands for a full disk is a POSIX resource
// limit, and Python is on the Linux machine, not in the Windows one that Wine makes.
#ifndef _WIN32

// A disk that fills up in the middle of a frame's rows: the file keeps its whole rows only.
TEST(ReadingsCsv, AFullDiskLeavesOnlyWholeRows) {
    test::TemporaryFolder folder;
    const auto path = folder / "readings.csv";
    ReadingsFile file(path);
    file.append(recordsOf(test::starFrame), pollTime);
    const std::string before = readAll(path);
    {
        const test::FileSizeLimit full(before.size() + 100);
        ASSERT_TRUE(full.set());
        try {
            file.append(recordsOf(test::starFrame), pollTime);
            ADD_FAILURE() << "written past the limit";
        } catch (const ReadingsFileError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot be written: File too large"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(readAll(path), before);
    file.append(recordsOf(test::deltaFrame), pollTime);  // room again: it goes on
    EXPECT_EQ(readAll(path), before + readingsRows(recordsOf(test::deltaFrame), pollTime));
}

// Read as it is by Python's csv module, every value a number.
TEST(ReadingsCsv, PythonReadsItAsItIs) {
    test::TemporaryFolder folder;
    const auto path = folder / "readings.csv";
    {
        ReadingsFile file(path);
        file.append(recordsOf(test::starFrame), pollTime);
        file.append(recordsOf(test::deltaFrame), pollTime);
    }
    const std::string command = "python3 " KELVARO_TESTS_DIR "/core/read_readings.py '" +
                                path.string() + "' > '" + (folder / "out").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readAll(folder / "out"), "8\n");
}
#endif

}  // namespace
}  // namespace kelvaro
