#include "files/whole_save.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "text/utf8_path.h"

namespace kelvaro {

namespace {

// A name no user picks and no save takes: the leading dot hides it while it is written.
NewFile createBeside(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter = 0;
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        const auto path = folder / (".kelvaro-save-" + std::to_string(random()) + "-" +
                                    std::to_string(counter++) + ".part");
        try {
            return NewFile::create(path);
        } catch (const FileError&) {
            std::error_code ignored;
            if (attempt == 20 ||
                !std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
                throw;
            }
        }
    }
}

// Moves from onto to only when nothing is at to, in one step: false when something is.
#ifdef _WIN32
bool moveIfFree(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return false;
    }
    throw FileError(utf8Of(to) + " cannot be written: " +
                    std::error_code(static_cast<int>(error), std::system_category()).message());
}
#else
bool moveIfFree(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // A file system that cannot rename without replacing: a hard link fails on any file there.
    if (errno != EINVAL && errno != ENOSYS) {
        throwFileError(to, "written", errno);
    }
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        throwFileError(to, "written", errno);
    }
    unlink(from.c_str());
    return true;
}
#endif

}  // namespace

// A folder that is there already is no error.
void makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw FileError("the folder " + utf8Of(folder) + " cannot be created: " + error.message(),
                        "the folder " + utf8Of(folder) + " cannot be created: " + error.message());
    }
}

WholeSave::WholeSave(const std::filesystem::path& folder)
    : folder_(folder), file_(createBeside(folder)) {}

WholeSave::~WholeSave() {
    if (!put_) {
        // Copied before file_ is moved from, as the removal below still needs it.
        const std::filesystem::path path = file_.path();
        { const NewFile closing = std::move(file_); }  // Windows removes no open file
        std::error_code ignored;  // a leftover hidden file costs nothing but its space
        std::filesystem::remove(path, ignored);
    }
}

std::filesystem::path WholeSave::putUnderFreeName(std::string_view stem,
                                                  std::string_view extension) {
    file_.finish();
    for (int number = 1; number <= freeNamesAtMost; ++number) {
        const auto path = freeNameCandidate(folder_, stem, extension, number);
        if (moveIfFree(file_.path(), path)) {
            put_ = true;
            return path;
        }
    }
    throw FileError("no free name is left for " + std::string(stem) + std::string(extension) +
                    " in " + utf8Of(folder_));
}

// path has to lie on the same file system as the folder given to the constructor: neither rename
// nor this MoveFileExW call copies across volumes.
void WholeSave::putReplacing(const std::filesystem::path& path) {
    file_.finish();
#ifdef _WIN32
    if (!MoveFileExW(file_.path().c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw FileError(
            utf8Of(path) + " cannot be written: " +
            std::error_code(static_cast<int>(GetLastError()), std::system_category()).message());
    }
#else
    // A link at path is itself replaced: its target is never written.
    if (std::rename(file_.path().c_str(), path.c_str()) != 0) {
        throwFileError(path, "written", errno);
    }
#endif
    put_ = true;
}

void saveReplacing(const std::filesystem::path& path, std::string_view bytes) {
    // A bare name such as "a.csv" has an empty parent path; the part file then goes in the current
    // folder.
    WholeSave save(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
    save.write(bytes);
    save.putReplacing(path);
}

}  // namespace kelvaro
