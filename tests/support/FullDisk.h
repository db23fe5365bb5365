#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

// Nothing can grow, not even SQLite's log: every write fails until the limit is lifted. The
// limit is process-wide, so a full disk is played out in a child, which ends with status 11 (or
// 12 for FreeTheDisk) when the limit cannot be changed.
inline rlimit FillTheDisk() {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit roomy = limit;
    limit.rlim_cur = 1;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    return roomy;
}

inline void FreeTheDisk(const rlimit& roomy) {
    if (setrlimit(RLIMIT_FSIZE, &roomy) != 0) _exit(12);
}
