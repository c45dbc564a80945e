/*
 * Claims a queue folder for one sink: the folder and its lock file are made first, since the lock
 * needs a file to be taken on.
 */
#include "publish/reading_sink.h"

#include "files/new_file.h"
#include "files/whole_save.h"
#include "text/utf8_path.h"

namespace kelvaro {

std::unique_ptr<FileLock> lockQueueFolder(const std::filesystem::path& folder) {
    makeFolder(folder);
    NewFile::openToAppend(folder / "lock");  // made once; the lock is taken on it
    auto lock = std::make_unique<FileLock>(folder / "lock");
    // The lock object is made even when another program holds the file.
    if (!lock->held()) {
        throw SinkSettingsError(utf8Of(folder) +
                                " is the queue of another recorder that is running: give "
                                "each recorder a queue of its own");
    }
    return lock;
}

}  // namespace kelvaro
