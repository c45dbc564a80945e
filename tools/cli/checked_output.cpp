#include "checked_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "text/grouped_count.h"
#include "text/utf8_path.h"

namespace kelvaro::cli {

namespace {

// errno holds the reason of the last failed write; a stream does not keep it otherwise.
std::string lastReason() {
    return errno != 0 ? std::strerror(errno) : "write failed";
}

// The line feeds of the file from offset on: the lines of a cut write that made it whole.
std::uintmax_t lineFeedsFrom(const std::string& path, std::uintmax_t offset) {
    std::ifstream file(pathFromUtf8(path), std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    return static_cast<std::uintmax_t>(
        std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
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

AppendedFile::AppendedFile(std::string path) : path_(std::move(path)) {
    errno = 0;
    file_.open(pathFromUtf8(path_), std::ios::binary | std::ios::app);
    if (!file_) {
        throw WriteError("cannot write " + path_ + ": " + lastReason());
    }
    std::error_code error;
    flushedSize_ = std::filesystem::is_regular_file(pathFromUtf8(path_), error)
                       ? std::filesystem::file_size(pathFromUtf8(path_), error)
                       : 0;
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
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(pathFromUtf8(path_), error);
    const std::uintmax_t size =
        regular ? std::filesystem::file_size(pathFromUtf8(path_), error) : 0;
    if (regular && !error && size > flushedSize_) {
        const std::uintmax_t whole = flushedLines_ + lineFeedsFrom(path_, flushedSize_);
        message += "; it holds " + groupedCount(whole) + " whole " +
                   (whole == 1 ? "line" : "lines") + " of this recording, then a cut one";
    }
    throw WriteError(message);
}

}  // namespace kelvaro::cli
