/*
 * Turns failed writes into WriteError with the output's name and a reason. CheckedStream remembers
 * its first failure and throws it in flush, while AppendedFile gathers text and appends it in one
 * call.
 */
#include "checked_output.h"

#include <cerrno>
#include <cstring>

#include "text/utf8_path.h"

namespace kelvaro::cli {

namespace {

// errno holds the reason of the last failed write; a stream does not keep it otherwise.
std::string lastReason() {
    return errno != 0 ? std::strerror(errno) : "write failed";
}

}  // namespace

void CheckedStream::wrote() {
    if (!stream_ && failure_.empty()) {
        failure_ = lastReason();
    }
}

void CheckedStream::flush() {
    if (failure_.empty()) {
        // Cleared so that an errno left by some earlier call is not given as the reason of this
        // flush.
        errno = 0;
        stream_.flush();
        wrote();
    }
    if (!failure_.empty()) {
        throw WriteError("cannot write " + name_ + ": " + failure_);
    }
}

namespace {

NewFile openAppended(const std::string& path) {
    try {
        return NewFile::openToAppend(pathFromUtf8(path));
    } catch (const FileError& e) {
        throw WriteError("cannot write " + path + ": " + e.reason());
    }
}

}  // namespace

// file_ is opened from path_, as the parameter has been moved from; this relies on path_ being
// declared first.
AppendedFile::AppendedFile(std::string path) : path_(std::move(path)), file_(openAppended(path_)) {}

void AppendedFile::flush() {
    try {
        file_.append(batch_);
    } catch (const FileError& e) {
        throw WriteError("cannot write " + path_ + ": " + e.reason());
    }
    // Reached only after a successful append; when that throws, the batch is kept.
    batch_.clear();
}

}  // namespace kelvaro::cli
