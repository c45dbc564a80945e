/*
 * Checks that bytes forming valid UTF-8 come back unchanged and that anything else is read as
 * Latin-1, each byte becoming a UTF-8 character of its own.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

struct Utf8Case {
    const char* bytes;
    const char* text;

    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.text; }
};

class PortNameText : public testing::TestWithParam<Utf8Case> {};

TEST_P(PortNameText, IsUtf8OrElseLatin1) {
    EXPECT_EQ(utf8OrLatin1(GetParam().bytes), GetParam().text);
}

// C0 AF is an overlong form, ED A0 80 a surrogate and E2 82 a sequence cut short; none is valid
// UTF-8, so their bytes are converted one by one, C0 to C3 80.
INSTANTIATE_TEST_SUITE_P(Cases, PortNameText,
                         testing::Values(Utf8Case{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                                         Utf8Case{"COM3 \xC3\xA9", "COM3 \xC3\xA9"},
                                         Utf8Case{"COM3 \xE9", "COM3 \xC3\xA9"},
                                         Utf8Case{"\xC0\xAF", "\xC3\x80\xC2\xAF"},
                                         Utf8Case{"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
                                         Utf8Case{"\xE2\x82", "\xC3\xA2\xC2\x82"},
                                         Utf8Case{"\xF0\x9F\x94\x8C", "\xF0\x9F\x94\x8C"}));

}  // namespace
}  // namespace kelvaro
