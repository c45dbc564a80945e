// Standard input, output and error as the bytes themselves. Windows opens them in text mode,
// which writes each "\n" as "\r\n" (a device line's "\r\n" would become "\r\r\n") and ends
// reading at a Ctrl-Z byte: JSON and CSV would then differ from those written on Linux.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace kelvaro {

inline void useBinaryStandardStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

}  // namespace kelvaro
