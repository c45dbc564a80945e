/*
 * Feeds a file, pipe or device to a stream reader through one fixed buffer: the constructor opens
 * and checks the source, and underflow refills the buffer whenever the reader has used it up.
 * Windows reads through a std::filebuf, other systems through a descriptor. A source that cannot
 * be opened throws, but on the descriptor side a failing read looks like the end of the file and
 * leaves its reason in failure_, so the caller has to ask failure() once the stream has ended.
 */
#include "files/input_file.h"

#include <cerrno>
#include <string>

#include "files/file_error.h"
#include "text/utf8_path.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvaro {

namespace {

[[noreturn]] void cannotRead(const std::filesystem::path& path, const std::string& why) {
    throw FileError(utf8Of(path) + " cannot be read: " + why, why);
}

}  // namespace

#ifdef _WIN32

InputFile::InputFile(const std::filesystem::path& path, std::chrono::milliseconds) : path_(path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        cannotRead(path, "it is a folder");
    }
    regular_ = std::filesystem::is_regular_file(path, error);
    // Cleared first, so that a value left by an earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    if (file_.open(path, std::ios::in | std::ios::binary) == nullptr) {
        cannotRead(path, errno != 0 ? systemReason(errno) : "it cannot be opened");
    }
}

InputFile::~InputFile() = default;

InputFile::int_type InputFile::underflow() {
    const std::streamsize got =
        file_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (got <= 0) {
        return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
}

#else

namespace {

// A FIFO opened without waiting has no writer until one opens it: wait for the first bytes or
// for a writer that has come and gone.
bool writerCame(int descriptor, std::chrono::milliseconds wait) {
    pollfd polled{descriptor, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&polled, 1, static_cast<int>(wait.count()));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path, std::chrono::milliseconds fifoWait)
    : path_(path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang right here, and writerCame
    // could not limit the wait.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ < 0) {
        cannotRead(path, systemReason(errno));
    }
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        const int error = errno;
        ::close(descriptor_);
        cannotRead(path, systemReason(error));
    }
    const bool fifo = S_ISFIFO(status.st_mode);
    regular_ = S_ISREG(status.st_mode);
    // Only a FIFO waits for a writer. The descriptor is closed by hand on this path because a
    // constructor that throws never reaches the destructor.
    if (S_ISDIR(status.st_mode) || (fifo && !writerCame(descriptor_, fifoWait))) {
        ::close(descriptor_);
        cannotRead(path, S_ISDIR(status.st_mode) ? "it is a folder"
                                                 : "it is a FIFO that no program writes into");
    }
    // From here a read waits for what a pipe or a device has yet to give.
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
    ::close(descriptor_);
}

InputFile::int_type InputFile::underflow() {
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer_.data(), buffer_.size());
        if (got > 0) {
            // A pipe may give less than the buffer holds: after a read of 100 bytes the reader
            // sees just those 100, and the next call fetches more.
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(buffer_[0]);
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failure_ = systemReason(errno);
        }
        return traits_type::eof();
    }
}

#endif

}  // namespace kelvaro
