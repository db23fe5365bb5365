#include "engine/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {
// Beside settings.db. It stays when the game ends: removing it would let a third game lock a
// fresh file while a second still holds the old one.
constexpr const char* kLockName = "tenfold.lock";
}  // namespace

FolderLock::Result FolderLock::Acquire(const std::string& folder, std::unique_ptr<FolderLock>& lock,
                                       std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::create_directories(dir, ec);
    const std::string path = (dir / kLockName).string();

    // Followed, a link would have the game make or lock whatever file it names.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A read-only folder may still hold the lock file of an earlier run; flock needs no writes.
    if (fd < 0 && errno != ELOOP) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int cause = errno;
        struct stat st {};
        if (cause == ELOOP && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            error = path + " is a symbolic link";
            return Result::Linked;
        }
        error = "cannot open " + path + ": " + std::strerror(cause);
        return Result::Unwritable;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int cause = errno;
        close(fd);
        if (cause == EWOULDBLOCK) return Result::Busy;
        error = "cannot lock " + path + ": " + std::strerror(cause);
        return Result::Unavailable;
    }
    lock.reset(new FolderLock(fd));
    return Result::Taken;
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) close(m_fd);
}

}  // namespace engine
