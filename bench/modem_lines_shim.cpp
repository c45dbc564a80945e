// Preloaded into a serial terminal for the CPU benchmark: a pseudo-terminal has no modem lines,
// and a terminal that sets DTR and RTS when it opens a port gives up on one. The modem-line
// requests that the pseudo-terminal refuses succeed here with all lines low; everything else
// goes to the system's ioctl unchanged. Not part of the tool.
#include <dlfcn.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdarg>

namespace {

bool modemLineRequest(unsigned long request) {
    return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    using Ioctl = int (*)(int, unsigned long, void*);
    static const auto system = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    const int result = system(fd, request, argument);
    if (result == -1 && (errno == ENOTTY || errno == EINVAL) && modemLineRequest(request)) {
        if (request == TIOCMGET && argument != nullptr) {
            *static_cast<int*>(argument) = 0;
        }
        return 0;
    }
    return result;
}
