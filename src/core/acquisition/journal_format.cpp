#include "acquisition/journal_format.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace kelvaro {

namespace {

void putLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint64_t little(const std::uint8_t* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

void putTime(std::string& out, const LocalTime& time) {
    putLittle(out, static_cast<std::uint16_t>(time.year), 2);
    for (int part : {time.month, time.day, time.hour, time.minute, time.second}) {
        out += static_cast<char>(part);
    }
    putLittle(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(time.utcOffsetMinutes)), 2);
}

LocalTime timeAt(const std::uint8_t* at) {
    return {static_cast<int>(little(at, 2)),
            at[2],
            at[3],
            at[4],
            at[5],
            at[6],
            static_cast<std::int16_t>(little(at + 7, 2))};
}

}  // namespace

namespace journal {

std::string header(const LocalTime& runStart) {
    std::string out(magic);
    putTime(out, runStart);
    return out;
}

std::string recordHeader(const LocalTime& pollTime, std::size_t length) {
    std::string out(1, static_cast<char>(recordMarker));
    putTime(out, pollTime);
    putLittle(out, length, 4);
    return out;
}

}  // namespace journal

JournalReader::JournalReader(const std::filesystem::path& path)
    : path_(path), in_(path, std::ios::binary) {
    if (!in_) {
        throw TraceJournalError("the trace journal " + path.string() +
                                " cannot be read: " + std::strerror(errno));
    }
    std::array<std::uint8_t, journal::headerSize> header{};
    in_.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in_.gcount() != static_cast<std::streamsize>(header.size()) ||
        std::memcmp(header.data(), journal::magic.data(), journal::magic.size()) != 0) {
        throw TraceJournalError("the file " + path.string() + " is no trace journal");
    }
    runStart_ = timeAt(header.data() + journal::magic.size());
}

void JournalReader::seek(std::uint64_t offset) {
    offset_ = offset;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
}

bool JournalReader::next(JournalRecord& record, std::uint64_t end) {
    if (offset_ + journal::recordHeaderSize > end) {
        return false;
    }
    std::array<std::uint8_t, journal::recordHeaderSize> header{};
    in_.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in_.gcount() != static_cast<std::streamsize>(header.size()) ||
        header[0] != journal::recordMarker) {
        seek(offset_);
        return false;
    }
    const auto length = little(header.data() + 1 + journal::timeSize, 4);
    if (length > journal::longestRecord || offset_ + header.size() + length > end) {
        seek(offset_);
        return false;
    }
    record.pollTime = timeAt(header.data() + 1);
    record.lines.resize(length);
    in_.read(reinterpret_cast<char*>(record.lines.data()), static_cast<std::streamsize>(length));
    if (in_.gcount() != static_cast<std::streamsize>(length)) {
        seek(offset_);
        return false;
    }
    offset_ += header.size() + length;
    return true;
}

JournalSummary summarizeJournal(const std::filesystem::path& path) {
    JournalReader reader(path);
    JournalSummary summary{reader.runStart()};
    JournalRecord record;
    while (reader.next(record)) {
        ++summary.frames;
    }
    summary.end = reader.offset();
    return summary;
}

}  // namespace kelvaro
