// Reading the numeric fields of a device line: an optional "-" and at least one digit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

// One field of a line, read in a single pass: where it ends and, for a numeric field, its
// value. A device pads a number with spaces, "+" or zeros before its first digit, which leaves
// the value as it is; any other byte before the first digit (a letter, a quote, a NUL, a byte
// above 127), any byte other than a digit after it (a decimal point, a space, a letter), or no
// digit at all means the bytes were not what the device sent, so the field is not a number.
struct FieldScan {
    const char* end;  // the separator (comma or line feed) or the end of the buffer
    bool negative = false;
    bool misplacedMinus = false;
    bool strayAfterDigit = false;
    bool strayBeforeDigit = false;
    bool sawDigit = false;
    std::size_t digits = 0;   // digits after padding was read as "0"
    std::uint64_t value = 0;  // exact while digits <= 18

    static constexpr std::size_t exactIntegerDigits = 18;
    static constexpr std::size_t exactRealDigits = 15;  // a double holds them without rounding

    bool wellFormed() const {
        return sawDigit && !misplacedMinus && !strayAfterDigit && !strayBeforeDigit;
    }
};

inline FieldScan scanField(const char* next, const char* const bufferEnd) {
    // Locals, not the struct's fields, so that the loop keeps them in registers.
    const char* const start = next;
    bool negative = false;
    bool misplacedMinus = false;
    bool sawDigit = false;
    bool strayAfterDigit = false;
    bool strayBeforeDigit = false;
    std::size_t digits = 0;
    std::uint64_t value = 0;
    for (; next != bufferEnd; ++next) {
        const char c = *next;
        if (c == ',' || c == '\n') {
            break;
        }
        if (c == '-') {
            negative |= next == start;
            misplacedMinus |= next != start;
            continue;
        }
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        const bool isDigit = digit < 10;
        strayAfterDigit |= sawDigit && !isDigit;
        strayBeforeDigit |= !sawDigit && !isDigit && c != ' ' && c != '+';
        sawDigit |= isDigit;
        value = value * 10 + (isDigit ? digit : 0);
        ++digits;
    }
    return FieldScan{next,     negative, misplacedMinus, strayAfterDigit, strayBeforeDigit,
                     sawDigit, digits,   value};
}

// The field with each byte that is neither a digit nor "-" read as "0" (a point, a space, a
// carriage return...). Returns the bytes themselves when there is nothing to replace, otherwise
// the cleaned copy written into scratch.
std::string_view cleanedField(std::string_view raw, std::string& scratch);

// Throw FormatError ("Invalid double" / "Invalid integer" and the text) unless the cleaned text
// is an optional "-" and at least one digit, within range: for a real, at most 15 digits after
// its leading zeros, which a double and the readings store's whole tenths hold exactly; 64 bits
// for an integer.
double readRealField(std::string_view cleaned);
std::int64_t readIntegerField(std::string_view cleaned);

}  // namespace kelvaro
