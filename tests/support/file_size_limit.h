// A full disk, for root too: a file size limit on this process, under which a write past the
// limit fails ("File too large") instead of raising a signal. Lifted when it goes.
#pragma once

// Windows has no such limit: the tests of a full disk are built for POSIX systems only.
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace kelvaro::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        rlimit limit{};
        set_ = getrlimit(RLIMIT_FSIZE, &before_) == 0;
        limit = before_;
        limit.rlim_cur = bytes;
        set_ = set_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set() const { return set_; }

  private:
    void (*oldHandler_)(int);
    rlimit before_{};
    bool set_ = false;
};

}  // namespace kelvaro::test

#endif
