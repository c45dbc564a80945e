/*
 * Turns an errno value into a FileError that names the path in its message and keeps the system's
 * words alone as its reason.
 */
#include "files/file_error.h"

#include <cstring>

#include "text/utf8_path.h"

namespace kelvaro {

std::string systemReason(int error) {
    return error == 0 ? std::string("the system gave no reason") : std::strerror(error);
}

void throwFileError(const std::filesystem::path& path, const std::string& doing, int error) {
    const std::string reason = systemReason(error);
    throw FileError(utf8Of(path) + " cannot be " + doing + ": " + reason, reason);
}

}  // namespace kelvaro
