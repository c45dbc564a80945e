// What the core does differently on Windows, run there (under Wine in CI): the local time of
// the system's zone, files in folders named with any letters, the files delivered beside the
// program, and how libserialport-0.dll is found.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "acquisition/frame_parser.h"
#include "acquisition/trace.h"
#include "acquisition/trace_journal.h"
#include "config/app_config.h"
#include "errors.h"
#include "frames.h"
#include "serial/port_enumeration.h"
#include "serial/serial_library.h"
#include "temporary_folder.h"
#include "text/timestamp.h"
#include "text/utf8_path.h"
#include "views/readings_csv.h"

namespace kelvaro {
namespace {

const char* utf8(const std::u8string& text) {
    return reinterpret_cast<const char*>(text.c_str());
}

// A folder name no ANSI code page holds whole: Latin, Greek and Chinese letters.
const std::filesystem::path lettersFolder = std::filesystem::path(u8"Mesures été Ω 測定");

std::int64_t minutesOf(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    const auto ticks = (static_cast<std::int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return ticks / (10'000'000LL * 60);
}

// The C library would read a TZ of the Linux form ("Europe/Paris") that Wine hands on to the
// program as if it were its own ("PST8PDT"); the zone is the system's.
class Windows : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        _putenv("TZ=");
        _tzset();
    }
};

TEST_F(Windows, LocalTimeIsTheSystemZonesInWinterAndSummer) {
    // 2026-01-15 and 2026-07-15, 12:00 UTC
    for (const std::time_t moment : {std::time_t{1768478400}, std::time_t{1784116800}}) {
        const std::int64_t unixToFileTime = 11'644'473'600LL;
        const auto ticks = (static_cast<std::int64_t>(moment) + unixToFileTime) * 10'000'000LL;
        const FILETIME file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        SYSTEMTIME utc{};
        SYSTEMTIME local{};
        ASSERT_TRUE(FileTimeToSystemTime(&file, &utc));
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));

        const LocalTime ours = localTimeOf(moment);
        EXPECT_EQ(ours,
                  (LocalTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                             local.wSecond, static_cast<int>(minutesOf(local) - minutesOf(utc))}))
            << traceTimestamp(ours);
    }
}

// Windows' own conversions stop at the end of 3000 and before 1970; the calendar repeats every
// 400 years, and so do the zone's rules of each year.
TEST_F(Windows, LocalTimeReachesPastTheYearsWindowsConverts) {
    const std::time_t summer2026 = 1784116800;              // 2026-07-15 12:00 UTC
    const std::time_t cycle = std::time_t{146097} * 86400;  // 400 years
    const LocalTime now = localTimeOf(summer2026);
    for (const int cycles : {-1, 2, 18}) {
        const LocalTime later = localTimeOf(summer2026 + cycles * cycle);
        EXPECT_EQ(later, (LocalTime{now.year + 400 * cycles, now.month, now.day, now.hour,
                                    now.minute, now.second, now.utcOffsetMinutes}))
            << traceTimestamp(later);
        EXPECT_EQ(unixSeconds(later), summer2026 + cycles * cycle);
    }
}

TEST_F(Windows, TheHourAfterMidnightIsWritten24) {
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 11;
    parts.tm_mday = 17;
    parts.tm_min = 5;
    parts.tm_isdst = -1;
    const LocalTime justAfterMidnight = localTimeOf(std::mktime(&parts));
    EXPECT_EQ(exportTimestamp(justAfterMidnight), "2026-12-17 24.05");
    EXPECT_EQ(traceTimestamp(justAfterMidnight), "2026-12-17 24.05.00");
}

TEST_F(Windows, FilesGoInFoldersNamedWithAnyLetters) {
    test::TemporaryFolder temporary;
    const auto folder = temporary.path() / lettersFolder;
    std::filesystem::create_directory(folder);

    const LocalTime start{2026, 12, 17, 9, 14, 5, 60};
    {
        TraceJournal journal(folder / "run.ktrace", start);
        journal.append(tracedLines(test::bytesOf(test::starFrame)), start);
        EXPECT_EQ(journal.lines(0, 1, TraceForm::raw).front(),
                  "A,S,2301,52,-15,1150,-300,1140,-310,987,-78,10");
    }
    {
        ReadingsFile readings(folder / "readings.csv");
        FrameRecords records;
        decodeFrame(test::bytesOf(test::starFrame), records);
        readings.append(records, start);
    }
    EXPECT_EQ(readTextFile(folder / "readings.csv").substr(0, 5), "time,");

    // A failure names the folder as it is written, in UTF-8, as the window shows it.
    try {
        readTextFile(folder / "missing.json");
        FAIL() << "read";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(utf8(u8"été Ω 測定")), std::string::npos) << e.what();
    }
}

TEST_F(Windows, TheConfigurationIsTheOneBesideTheProgram) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    EXPECT_EQ(programDirectory(), std::filesystem::path(self).parent_path());
    const auto config = assetPath(configAsset);
    EXPECT_EQ(config, programDirectory() / "assets" / "config.json");
    EXPECT_EQ(configuredBaudRate(), baudRate(configObject(readTextFile(config))));
}

// The stand-in library built beside the tests: a libserialport-0.dll that lists COM7.
std::filesystem::path standIn() {
    return programDirectory().parent_path() / "stand-in-serialport" / "libserialport-0.dll";
}

TEST_F(Windows, TheLibraryIsLookedUpByItsWindowsNames) {
    EXPECT_EQ(SerialLibrary::candidatePaths(nullptr),
              (std::vector<std::string>{"serialport.dll", "libserialport-0.dll"}));
}

TEST_F(Windows, TheLibraryIsFoundBesideTheProgramOrWhereTheEnvironmentSays) {
    ASSERT_TRUE(std::filesystem::exists(standIn())) << standIn();
    test::TemporaryFolder temporary;
    const auto folder = temporary.path() / lettersFolder;
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(standIn(), folder / "libserialport-0.dll");

    for (const auto& given : {folder, folder / "libserialport-0.dll"}) {
        const auto library = SerialLibrary::locate(utf8(given.u8string()));
        EXPECT_EQ(pathFromUtf8(library->loadedFile()), folder / "libserialport-0.dll")
            << library->loadedFile();
        EXPECT_EQ(listPortNames(*library), std::vector<std::string>{"COM7"});
    }

    // Beside the program, as an installer puts it, the bare name finds it.
    const auto beside = programDirectory() / "libserialport-0.dll";
    std::filesystem::remove(beside);
    std::filesystem::copy_file(standIn(), beside);
    {
        const auto library = SerialLibrary::locate(nullptr);
        EXPECT_EQ(pathFromUtf8(library->loadedFile()), beside);
    }  // unloaded: Windows removes no library in use
    std::filesystem::remove(beside);
}

TEST_F(Windows, AMissingLibrarySaysWhereItWasLookedFor) {
    test::TemporaryFolder empty;
    try {
        SerialLibrary::locate(utf8(empty.path().u8string()));
        FAIL() << "loaded";
    } catch (const SerialLibraryError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("libserialport-0.dll: "), std::string::npos) << message;
        EXPECT_NE(message.find("LIBSERIALPORT_PATH"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace kelvaro
