#include "acquisition/file_lock.h"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kelvaro {

#ifdef _WIN32

FileLock::FileLock(const std::filesystem::path& path)
    : descriptor_(_wopen(path.c_str(), _O_RDONLY | _O_BINARY)) {
    if (descriptor_ < 0) {
        return;
    }
    // A lock on Windows bars reading what it covers, even to this process: it covers one byte
    // far past any end instead.
    OVERLAPPED farPastTheEnd{};
    farPastTheEnd.OffsetHigh = 0x40000000;
    held_ = LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_)),
                       LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &farPastTheEnd) != 0;
}

FileLock::~FileLock() {
    if (descriptor_ >= 0) {
        _close(descriptor_);  // releases the lock
    }
}

#else

FileLock::FileLock(const std::filesystem::path& path)
    : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    held_ = descriptor_ >= 0 && flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
}

FileLock::~FileLock() {
    if (descriptor_ >= 0) {
        close(descriptor_);  // releases the lock
    }
}

#endif

}  // namespace kelvaro
