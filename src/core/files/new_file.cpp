/*
 * Makes files that are only ever appended to, and keeps each append whole or undone. The small
 * wrappers at the top hide the differences between Windows and POSIX calls; create and
 * openToAppend turn a path into a NewFile that owns the descriptor, and append, sync and finish
 * work on it. size_ is the length up to the last complete append, and a failed write is cut back
 * to it. Once such a cut fails, cutFailed_ makes every later append throw.
 */
#include "files/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "text/utf8_path.h"

namespace kelvaro {

namespace {

#ifdef _WIN32
constexpr int createFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_APPEND | _O_BINARY | _O_NOINHERIT;
constexpr int appendFlags = _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT;

int openFile(const std::filesystem::path& path, int flags) {
    return _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
}
int writeSome(int descriptor, const char* bytes, std::size_t count) {
    // _write takes an unsigned count and returns an int, so one call is capped at 1 GiB to keep
    // the result positive. The loop in append sends the rest: 3 GiB take at least three calls.
    return _write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30)));
}
int cutTo(int descriptor, std::uint64_t size) {
    return _chsize_s(descriptor, static_cast<__int64>(size)) == 0 ? 0 : -1;
}
int syncFile(int descriptor) {
    return _commit(descriptor);
}
int closeFile(int descriptor) {
    return _close(descriptor);
}
std::uint64_t sizeOf(int descriptor) {
    struct _stat64 status {};
    return _fstat64(descriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}
#else
// A link in the place of the file is never followed: the create fails on any file there, and
// the append refuses a link (ELOOP). Every write goes to the end, also after a failed one was
// cut back.
constexpr int createFlags = O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
constexpr int appendFlags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;

int openFile(const std::filesystem::path& path, int flags) {
    return open(path.c_str(), flags, 0644);
}
ssize_t writeSome(int descriptor, const char* bytes, std::size_t count) {
    return write(descriptor, bytes, count);
}
int cutTo(int descriptor, std::uint64_t size) {
    return ftruncate(descriptor, static_cast<off_t>(size));
}
int syncFile(int descriptor) {
    return fsync(descriptor);
}
int closeFile(int descriptor) {
    return ::close(descriptor);
}
std::uint64_t sizeOf(int descriptor) {
    struct stat status {};
    return fstat(descriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}
#endif

// Takes the error by value, so the link check, which makes system calls of its own, cannot change
// the reason that is reported.
[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& doing, int error) {
    const std::string link = linkRefusal(path);
    if (!link.empty()) {
        throw FileError(link,
                        "a symbolic link stands there; the program does not write through links");
    }
    throwFileError(path, doing, error);
}

}  // namespace

std::filesystem::path freeNameCandidate(const std::filesystem::path& folder, std::string_view stem,
                                        std::string_view extension, int number) {
    std::string name(stem);
    if (number > 1) {
        name += " (" + std::to_string(number) + ")";
    }
    name += extension;
    return folder / pathFromUtf8(name);
}

std::filesystem::path firstFreeName(const std::filesystem::path& folder, std::string_view stem,
                                    std::string_view extension) {
    // Stops one short of the limit: the last name is returned below without a look, so the caller
    // gets a name in every case and the exclusive create has the final word.
    for (int number = 1; number < freeNamesAtMost; ++number) {
        const auto path = freeNameCandidate(folder, stem, extension, number);
        std::error_code unknown;
        // A dangling link stands there too: symlink_status, not status.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, unknown))) {
            return path;
        }
    }
    return freeNameCandidate(folder, stem, extension, freeNamesAtMost);
}

std::string linkRefusal(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        return {};
    }
    return utf8Of(path) + " is a symbolic link; the program does not write through links";
}

void ignoreFileSizeSignal() {
#ifndef _WIN32
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

NewFile NewFile::create(const std::filesystem::path& path) {
    const int descriptor = openFile(path, createFlags);
    if (descriptor < 0) {
        // The system gives EEXIST for a link as well as for a file, so the link is ruled out
        // before the message speaks of an existing file.
        if (errno == EEXIST && linkRefusal(path).empty()) {
            throw FileError(utf8Of(path) + " already exists; the program replaces no file",
                            "the file already exists");
        }
        refuse(path, "created", errno);
    }
    return NewFile(path, descriptor, 0);
}

NewFile NewFile::openToAppend(const std::filesystem::path& path) {
    const int descriptor = openFile(path, appendFlags);
    if (descriptor < 0) {
        refuse(path, "opened", errno);
    }
    // The count starts at the length found, not at 0, because append cuts back to size_ as an
    // absolute length; from 0, a failed write would take the older content with it.
    return NewFile(path, descriptor, sizeOf(descriptor));
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)),
      descriptor_(other.descriptor_),
      size_(other.size_),
      cutFailed_(other.cutFailed_) {
    // The descriptor has one owner: without this, the destructor of the moved-from object would
    // close the file under the new one.
    other.descriptor_ = -1;
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed before its descriptor is overwritten, or it would leak.
        // The self-check above keeps an object assigned to itself from closing its own file.
        close();
        path_ = std::move(other.path_);
        descriptor_ = other.descriptor_;
        size_ = other.size_;
        cutFailed_ = other.cutFailed_;
        other.descriptor_ = -1;
    }
    return *this;
}

NewFile::~NewFile() {
    close();
}

// Drops the result of closing, as it also runs in the destructor, which must not throw. A caller
// that needs to know whether the data arrived calls finish.
void NewFile::close() {
    if (descriptor_ >= 0) {
        closeFile(descriptor_);
        descriptor_ = -1;
    }
}

void NewFile::append(std::string_view bytes) {
    if (descriptor_ < 0 || cutFailed_) {
        throw FileError(utf8Of(path_) + " cannot be written: a failed write could not be undone");
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto count = writeSome(descriptor_, bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            // A count of 0 sets no errno, so it is reported as a full disk rather than tried again
            // without end. The value is saved before the cut, which may overwrite errno.
            const int error = count < 0 ? errno : ENOSPC;
            // What the failed write left would be read as a row or a record: it goes. A file
            // that cannot be cut back takes nothing more. It stays open: another thread may be
            // syncing it.
            if (written > 0 && cutTo(descriptor_, size_) != 0) {
                cutFailed_ = true;
            }
            throwFileError(path_, "written", error);
        }
        written += static_cast<std::size_t>(count);
    }
    // Moves only after the last byte is in, so that during the loop it still marks the place to
    // cut back to.
    size_ += bytes.size();
}

void NewFile::sync() const {
    if (descriptor_ >= 0 && syncFile(descriptor_) != 0) {
        throwFileError(path_, "kept on the disk", errno);
    }
}

void NewFile::finish() {
    // Syncing needs the open descriptor, so it comes first. If it throws, the file is still open
    // and the destructor closes it.
    sync();
    if (descriptor_ >= 0 && closeFile(descriptor_) != 0) {
        // Given up even though closing failed: the system may hand the same number to another
        // file, which a second close would then hit.
        descriptor_ = -1;
        throwFileError(path_, "written", errno);
    }
    descriptor_ = -1;
}

}  // namespace kelvaro
