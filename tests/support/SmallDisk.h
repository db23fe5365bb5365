#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "support/TempFolder.h"

// A small tmpfs of its own, to fill up and free again: a full disk as a player meets it. Only
// root can mount one; Mounted() is false where the machine cannot give one.
class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        if (m_folder.Path().empty()) return;
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted = mount("tenfold-test", m_folder.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) umount2(m_folder.Path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Path() const { return m_folder.Path(); }

    // Takes every byte left; true once the disk answers that it is full.
    bool Fill() {
        const int fd = open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        static const std::string chunk(64 * 1024, 'f');
        ssize_t wrote = 0;
        while ((wrote = write(fd, chunk.data(), chunk.size())) > 0) {
        }
        const bool full = wrote < 0 && errno == ENOSPC;
        close(fd);
        return full;
    }
    void Free() { unlink(Filler().c_str()); }

private:
    std::string Filler() const { return m_folder.File("filler"); }

    TempFolder m_folder;
    bool m_mounted = false;
};
