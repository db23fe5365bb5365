#pragma once

#include <memory>
#include <string>

namespace engine {

// An advisory lock on a data folder, so that two games never share one. The system drops it when
// the process ends, however it ends, so a crash never leaves the folder locked.
class FolderLock {
public:
    enum class Result {
        Taken,
        // Another process holds the folder.
        Busy,
        // The lock file can be neither made nor opened: the folder takes no writes or is no
        // folder, so no game can spoil it, and opening the settings there tells the player.
        Unwritable,
        // The folder cannot be locked (a file system without locks, say); `error` says why.
        Unavailable,
        // The lock file is a symbolic link, which is never followed: someone has put it there,
        // so the folder is not the game's to write. `error` names it.
        Linked,
    };

    // Creates the folder when missing. Puts the lock in `lock` when it answers Taken.
    static Result Acquire(const std::string& folder, std::unique_ptr<FolderLock>& lock,
                          std::string& error);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

}  // namespace engine
