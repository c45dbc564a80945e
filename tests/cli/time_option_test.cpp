/*
 * Checks that a local time is read only when its form and its date both hold: 29 February passes
 * in 2024 and is refused in 2023.
 */
#include "time_option.h"

#include <gtest/gtest.h>

namespace kelvaro::cli {
namespace {

TEST(TimeOption, ReadsAValidLocalTime) {
    EXPECT_EQ(parseLocalTime("2024-02-29T23:59:58"), (LocalTime{2024, 2, 29, 23, 59, 58}));
}

TEST(TimeOption, RefusesAnythingElse) {
    // "-2" fills the two places of a day, so a reader that accepts signs would let it through.
    for (const char* text : {"2023-02-29T10:00:00", "2024-13-01T10:00:00", "2024-05-02 14:03:07",
                             "2024-05-02T24:00:00", "2024-05-02T14:03", "2024-05-0xT14:03:07",
                             "2024-05--2T14:03:07", ""}) {
        EXPECT_FALSE(parseLocalTime(text)) << text;
    }
}

}  // namespace
}  // namespace kelvaro::cli
