// A file the program writes by appending to it: the trace journal, the readings CSV, the
// recorder's CSV. It is made without ever replacing a file or following a symbolic link, and a
// write that fails leaves the file as it was before that write, so whole rows or records stay
// whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "files/file_error.h"

namespace kelvaro {

class NewFile {
  public:
    // Creates the file, which must not exist yet; a symbolic link in its place, even a dangling
    // one, is refused. Throws FileError.
    static NewFile create(const std::filesystem::path& path);
    // Opens a regular file to append to it, creating it when missing; a symbolic link in its
    // place is refused. Throws FileError.
    static NewFile openToAppend(const std::filesystem::path& path);

    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Writes all of bytes at the end. On a failure (a full disk, a size limit) the file is cut
    // back to what it held before and FileError says why.
    void append(std::string_view bytes);
    // Pushes what was written onto the disk itself. Safe to call from another thread than the
    // one that appends. Throws FileError.
    void sync() const;
    // Pushes what was written onto the disk and closes the file. Throws FileError.
    void finish();

    const std::filesystem::path& path() const { return path_; }
    // The bytes the file holds: what this object found and appended.
    std::uint64_t size() const { return size_; }

  private:
    NewFile(std::filesystem::path path, int descriptor, std::uint64_t size)
        : path_(std::move(path)), descriptor_(descriptor), size_(size) {}
    void close();

    std::filesystem::path path_;
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
    bool cutFailed_ = false;  // a failed write left bytes that could not be cut away
};

// The names a file the program names takes in folder, so that it never replaces another: stem +
// extension for number 1, then "stem (2)" + extension, "stem (3)", … up to freeNamesAtMost.
inline constexpr int freeNamesAtMost = 9999;
std::filesystem::path freeNameCandidate(const std::filesystem::path& folder, std::string_view stem,
                                        std::string_view extension, int number);
// The first of them at which nothing stands now (a dangling link counts): what a save dialog
// offers. The file is still made exclusively, as someone may take the name meanwhile.
std::filesystem::path firstFreeName(const std::filesystem::path& folder, std::string_view stem,
                                    std::string_view extension);

// The link standing where a file was to be made, said as the refusal: "PATH is a symbolic link;
// the program does not write through links". Empty when no link stands there.
std::string linkRefusal(const std::filesystem::path& path);

// Asks the system not to end the program when a write passes a file size limit (ulimit -f): the
// write then fails with "File too large" like any other. Every program calls it at its start.
void ignoreFileSizeSignal();

}  // namespace kelvaro
