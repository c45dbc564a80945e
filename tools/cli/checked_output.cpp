#include "checked_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>

#include "text/grouped_count.h"
#include "text/utf8_path.h"

namespace kelvaro::cli {

namespace {

// errno holds the reason of the last failed write; a stream does not keep it otherwise.
std::string lastReason() {
    return errno != 0 ? std::strerror(errno) : "write failed";
}

// The line feeds of the file from offset on: the lines of a cut write that made it whole.
std::uintmax_t lineFeedsFrom(const std::filesystem::path& path, std::uintmax_t offset) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    return static_cast<std::uintmax_t>(
        std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
}

// The size of the file when it is a regular one: a pipe or a terminal has none.
std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? std::nullopt : std::optional(size);
}

}  // namespace

void CheckedStream::wrote() {
    if (!stream_ && failure_.empty()) {
        failure_ = lastReason();
    }
}

void CheckedStream::flush() {
    if (failure_.empty()) {
        errno = 0;
        stream_.flush();
        wrote();
    }
    if (!failure_.empty()) {
        throw WriteError("cannot write " + name_ + ": " + failure_);
    }
}

AppendedFile::AppendedFile(std::string path)
    : path_(std::move(path)), location_(pathFromUtf8(path_)) {
    errno = 0;
    file_.open(location_, std::ios::binary | std::ios::app);
    if (!file_) {
        throw WriteError("cannot write " + path_ + ": " + lastReason());
    }
    flushedSize_ = regularFileSize(location_).value_or(0);
}

void AppendedFile::write(std::string_view text) {
    errno = 0;
    file_.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file_ && writeFailure_.empty()) {
        writeFailure_ = lastReason();
    }
    unflushedBytes_ += text.size();
    unflushedLines_ += static_cast<std::uintmax_t>(std::count(text.begin(), text.end(), '\n'));
}

void AppendedFile::flush() {
    errno = 0;
    file_.flush();
    if (file_) {
        flushedSize_ += unflushedBytes_;
        flushedLines_ += unflushedLines_;
        unflushedBytes_ = 0;
        unflushedLines_ = 0;
        return;
    }
    const std::string reason = writeFailure_.empty() ? lastReason() : writeFailure_;
    std::string message = "cannot write " + path_ + ": " + reason;
    const auto size = regularFileSize(location_);
    if (size && *size > flushedSize_) {
        const std::uintmax_t whole = flushedLines_ + lineFeedsFrom(location_, flushedSize_);
        message += "; it holds " + groupedCount(whole) + " whole " +
                   (whole == 1 ? "line" : "lines") + " of this recording, then a cut one";
    }
    throw WriteError(message);
}

}  // namespace kelvaro::cli
