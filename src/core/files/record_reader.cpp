/*
 * Fills the caller's string with bytes from a place in a file; the string's size on entry is the
 * count wanted. On Windows all reads share one stream, so seek and read stay together under a
 * mutex; elsewhere pread takes the offset itself and needs no lock. After false the string may be
 * partly overwritten.
 */
#include "files/record_reader.h"

#include "files/file_error.h"
#include "text/utf8_path.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kelvaro {

#ifdef _WIN32

RecordReader::RecordReader(const std::filesystem::path& path) : stream_(path, std::ios::binary) {
    if (!stream_) {
        throw FileError(utf8Of(path) + " cannot be read");
    }
}

RecordReader::~RecordReader() = default;

bool RecordReader::read(std::uint64_t offset, std::string& bytes) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A read past the end leaves the stream's error bits set, and they would fail each read after
    // it.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(
        stream_.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

#else

RecordReader::RecordReader(const std::filesystem::path& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
        throw FileError(utf8Of(path) + " cannot be read");
    }
}

RecordReader::~RecordReader() {
    ::close(descriptor_);
}

bool RecordReader::read(std::uint64_t offset, std::string& bytes) const {
    std::size_t done = 0;
    // pread may give fewer bytes than asked, so the next call goes on at offset + done.
    while (done < bytes.size()) {
        const ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file before the string was full.
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

#endif

}  // namespace kelvaro
