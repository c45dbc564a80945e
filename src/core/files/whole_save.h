// A file written beside its final place and put there only once it is whole: a cancelled or
// failed save leaves nothing behind, and never a cut file. It is put either under the first
// free name (a save the program names, which never replaces another file) or over the file a
// user chose in a dialog (replaced at once, a symbolic link itself and not its target).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "files/new_file.h"

namespace kelvaro {

class WholeSave {
  public:
    // Starts the file in folder. Throws FileError.
    explicit WholeSave(const std::filesystem::path& folder);
    ~WholeSave();  // removes what was written, unless it was put in place
    WholeSave(const WholeSave&) = delete;
    WholeSave& operator=(const WholeSave&) = delete;

    // Throws FileError; the save is then abandoned.
    void write(std::string_view bytes) { file_.append(bytes); }

    // Puts the file at folder/stem + extension, or the first of "stem (2)", "stem (3)", …
    // that is free, and returns the path it took. Throws FileError.
    std::filesystem::path putUnderFreeName(std::string_view stem, std::string_view extension);
    // Puts the file at path, replacing what is there. Throws FileError.
    void putReplacing(const std::filesystem::path& path);

  private:
    std::filesystem::path folder_;
    NewFile file_;
    bool put_ = false;
};

// Makes the folder and those above it that are missing. Throws FileError.
void makeFolder(const std::filesystem::path& folder);

// Writes bytes whole over the file at path, as WholeSave does. Throws FileError.
void saveReplacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kelvaro
