/*
 * Keeps a sliding window of the newest rejected bytes, with a running total and the time of the
 * latest, and lays them out for display as one string or as rows of limited width. Only add()
 * changes this state; the text functions read it. Both layouts share one heading and come back
 * empty until add() has been given at least one byte, because that is what sets lastAt().
 */
#include "acquisition/rejected_bytes.h"

#include <algorithm>

#include "acquisition/trace_escapes.h"
#include "text/grouped_count.h"
#include "text/timestamp.h"

namespace kelvaro {

namespace {

// It takes several bytes in UTF-8, so size() can't measure a row that holds it; rowsOfTheNewest
// sets one column aside and puts it in last.
constexpr std::string_view elided = "\u2026";  // one column wide
constexpr std::size_t fewestColumns = 8;       // room for an escape after the "…"

// Dereferences lastAt() unchecked, so a caller must return early while it is empty.
std::string heading(const RejectedBytes& rejected) {
    return "Bytes that made no frame (" + groupedCount(rejected.total()) +
           " in all, the newest at " + traceTimestamp(*rejected.lastAt()) + "):";
}

// Words broken at spaces; a word longer than a row is cut, as it has no place to break.
std::vector<std::string> wrappedWords(const std::string& text, std::size_t columns) {
    std::vector<std::string> rows;
    std::string row;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t space = std::min(text.find(' ', from), text.size());
        std::string word = text.substr(from, space - from);
        from = space + 1;
        while (word.size() > columns) {
            // The row begun so far goes out first to keep the words in order; what is left of the
            // cut word, at least one character, is then placed like any other word.
            if (!row.empty()) {
                rows.push_back(std::move(row));
                row.clear();
            }
            rows.push_back(word.substr(0, columns));
            word.erase(0, columns);
        }
        if (!row.empty() && row.size() + 1 + word.size() > columns) {
            rows.push_back(std::move(row));
            row.clear();
        }
        if (!row.empty()) {
            row += ' ';
        }
        row += word;
    }
    if (!row.empty()) {
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> escapes(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> each(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        appendEscapedByte(each[i], bytes[i]);
    }
    return each;
}

// All of them, row after row.
std::vector<std::string> rowsFromTheOldest(const std::vector<std::string>& escaped,
                                           std::size_t columns) {
    std::vector<std::string> rows(1);
    for (const std::string& e : escaped) {
        if (rows.back().size() + e.size() > columns) {
            rows.emplace_back();
        }
        rows.back() += e;
    }
    return rows;
}

// As many of the newest as `rows` hold after an "…".
std::vector<std::string> rowsOfTheNewest(const std::vector<std::string>& escaped,
                                         std::size_t columns, std::size_t rows) {
    // Filled backwards, from the newest byte in the last row up to row 0, so that what doesn't fit
    // is the oldest. With 8 columns, 2 rows and five escapes of 4 characters, the last row takes
    // two, row 0 has room for 7 and takes one, and the two oldest are dropped.
    std::vector<std::string> filled(rows);
    std::size_t row = rows - 1;
    for (auto e = escaped.rbegin(); e != escaped.rend(); ++e) {
        const std::size_t room = row == 0 ? columns - 1 : columns;
        if (filled[row].size() + e->size() > room) {
            if (row == 0) {
                break;
            }
            --row;
        }
        filled[row].insert(0, *e);
    }
    filled.front().insert(0, elided);
    return filled;
}

}  // namespace

void RejectedBytes::add(std::span<const std::uint8_t> bytes, const LocalTime& at) {
    if (bytes.empty()) {
        return;
    }
    total_ += bytes.size();
    lastAt_ = at;
    // A batch that fills the window alone replaces it; below this point bytes.size() is less than
    // kept, so the erase never asks for more than is held.
    if (bytes.size() >= kept) {
        newest_.assign(bytes.end() - kept, bytes.end());
        return;
    }
    const std::size_t size = newest_.size() + bytes.size();
    // Room is made before the insert, so newest_ never grows past kept: with 200 held and 100
    // arriving, the oldest 44 go and 256 remain.
    if (size > kept) {
        newest_.erase(newest_.begin(), newest_.begin() + static_cast<std::ptrdiff_t>(size - kept));
    }
    newest_.insert(newest_.end(), bytes.begin(), bytes.end());
}

std::string rejectedBytesText(const RejectedBytes& rejected) {
    if (!rejected.lastAt()) {
        return "";
    }
    return heading(rejected) + " " + escapedDeviceBytes(rejected.newest());
}

std::vector<std::string> rejectedBytesRows(const RejectedBytes& rejected, std::size_t columns,
                                           std::size_t rows) {
    if (!rejected.lastAt()) {
        return {};
    }
    columns = std::max(columns, fewestColumns);
    std::vector<std::string> shown = wrappedWords(heading(rejected), columns);
    // The bytes keep one row at least, the heading what is left.
    const std::size_t headingRows = std::min(shown.size(), std::max<std::size_t>(rows, 2) - 1);
    shown.resize(headingRows);
    // The floor of 2 keeps the subtraction from wrapping when rows is 0, and leaves at least one
    // row here, which rowsOfTheNewest needs for rows - 1. With rows at 3 and a heading of 3, the
    // heading loses its last row and the bytes get one.
    const std::size_t byteRows = std::max<std::size_t>(rows, 2) - headingRows;
    const std::vector<std::string> escaped = escapes(rejected.newest());
    std::vector<std::string> bytes = rowsFromTheOldest(escaped, columns);
    // The full layout is tried first, since it needs no column for the "…".
    if (bytes.size() > byteRows) {
        bytes = rowsOfTheNewest(escaped, columns, byteRows);
    }
    shown.insert(shown.end(), bytes.begin(), bytes.end());
    return shown;
}

std::string rejectedFoldText(std::uint64_t total) {
    return "Show the " + groupedCount(total) + (total == 1 ? " byte" : " bytes") +
           " that made no frame";
}

}  // namespace kelvaro
