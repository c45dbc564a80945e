#include <gtest/gtest.h>

#include "views/quit_texts.h"

namespace kelvaro {
namespace {

struct RecordingCase {
    std::uint64_t rows;
    std::string expected;
};

TEST(RecordingAtQuitText, NamesTheFileItsRowsAndWhatQuittingDoesToThem) {
    const RecordingCase cases[] = {
        {0,
         "Recording is running, to kelvaroReadings-2024-05-02 14.03.csv (0 rows so far).\n"
         "Quitting stops the recording: the file keeps every row written until then; readings "
         "after that are not recorded."},
        {1,
         "Recording is running, to kelvaroReadings-2024-05-02 14.03.csv (1 row so far).\n"
         "Quitting stops the recording: the file keeps every row written until then; readings "
         "after that are not recorded."},
        {1204,
         "Recording is running, to kelvaroReadings-2024-05-02 14.03.csv (1,204 rows so far).\n"
         "Quitting stops the recording: the file keeps every row written until then; readings "
         "after that are not recorded."},
    };
    for (const RecordingCase& c : cases) {
        EXPECT_EQ(recordingAtQuitText("kelvaroReadings-2024-05-02 14.03.csv", c.rows), c.expected)
            << c.rows;
    }
}

}  // namespace
}  // namespace kelvaro
