// The CPU time a running process has used, in seconds with nanoseconds: the kernel's own count of
// the time its threads ran, not the clock ticks of /proc/PID/stat, which at a hundred a second
// are too coarse for a process that uses a few milliseconds a second.
//   kelvaro_process_cpu PID
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/help_option.h"

namespace {

constexpr const char* usage =
    "usage: kelvaro_process_cpu PID\n"
    "  Prints the CPU time (user and system) that process PID has used "
    "so far, in seconds.\n";

}  // namespace

int main(int argc, char** argv) {
    if (kelvaro::asksForHelp({argv + 1, argv + argc})) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    char* end = nullptr;
    const long pid = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || pid <= 0) {
        std::fprintf(stderr, "kelvaro_process_cpu: \"%s\" is no process number\n", argv[1]);
        return 2;
    }
    clockid_t clock{};
    if (const int error = clock_getcpuclockid(static_cast<pid_t>(pid), &clock); error != 0) {
        std::fprintf(stderr, "kelvaro_process_cpu: process %s: %s\n", argv[1],
                     std::strerror(error));
        return 1;
    }
    timespec used{};
    if (clock_gettime(clock, &used) != 0) {
        std::fprintf(stderr, "kelvaro_process_cpu: process %s: %s\n", argv[1],
                     std::strerror(errno));
        return 1;
    }
    std::printf("%lld.%09ld\n", static_cast<long long>(used.tv_sec), used.tv_nsec);
    return 0;
}
