/*
 * Checks bytes for well-formed UTF-8 and converts Latin-1 to it. isValidUtf8 goes sequence by
 * sequence: the lead byte fixes the length, the bytes after it must be continuations, and the
 * second must also suit its lead. utf8OrLatin1 builds on both, so one invalid byte makes it
 * convert the whole text.
 */
#include "text/utf8.h"

#include <cstdint>

namespace kelvaro {

namespace {

// The length of the sequence that begins with lead, or 0 when no sequence begins so.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and 0x80 to 0xBF are continuation
    // bytes; all of these end at 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Rejects overlong forms, surrogates and code points above U+10FFFF.
bool secondByteFits(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0:
            // Anything lower would encode a code point below U+0800, which two bytes hold.
            return second >= 0xA0;
        case 0xED:
            // From 0xA0 on, the surrogates begin at U+D800.
            return second <= 0x9F;
        case 0xF0:
            return second >= 0x90;
        case 0xF4:
            return second <= 0x8F;
        default:
            return true;
    }
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = sequenceLength(lead);
        // Keeps the reads below within the input; a sequence cut off at the end is invalid.
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (!isContinuation(static_cast<unsigned char>(bytes[i + k]))) {
                return false;
            }
        }
        if (length > 1 && !secondByteFits(lead, static_cast<unsigned char>(bytes[i + 1]))) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string utf8OrLatin1(std::string_view bytes) {
    return isValidUtf8(bytes) ? std::string(bytes) : latin1ToUtf8(bytes);
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            text += c;
        } else {
            // The top two bits go into the lead byte and the low six into the next: 0xE9 gives
            // 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

}  // namespace kelvaro
