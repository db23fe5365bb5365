#include "engine/QuitSignals.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};

volatile sig_atomic_t g_received = 0;
// The self-pipe: the handler may do little, and a write is one of the things it may do.
int g_wake[2] = {-1, -1};

extern "C" void OnQuitSignal(int signal) {
    const int saved = errno;
    if (g_received == 0) g_received = signal;
    if (g_wake[1] >= 0) {
        const char byte = 1;
        // Full or not, the pipe is readable: a failed write loses nothing.
        [[maybe_unused]] const ssize_t n = write(g_wake[1], &byte, 1);
    }
    errno = saved;
}

// Caught rather than ignored, so that the write past the limit fails with EFBIG all the same,
// while a program the game starts (the link opener) gets the default back.
extern "C" void OnFileTooLarge(int) {}

void Catch(int signal, void (*handler)(int)) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : kQuitSignals)
        sigaddset(&action.sa_mask, s);
    // Other threads' reads and writes go on as if nothing came; the main loop's waits wake.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void QuitSignals::Install() {
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    for (int s : kQuitSignals)
        Catch(s, OnQuitSignal);
    Catch(SIGXFSZ, OnFileTooLarge);
}

int QuitSignals::Received() {
    return g_received;
}

const char* QuitSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "TERM";
        case SIGINT:
            return "INT";
        case SIGHUP:
            return "HUP";
        case SIGQUIT:
            return "QUIT";
        case SIGPIPE:
            return "PIPE";
        default:
            return "?";
    }
}

int QuitSignals::WakeFd() {
    return g_wake[0];
}

void QuitSignals::Forget() {
    g_received = 0;
    char bytes[64];
    if (g_wake[0] >= 0)
        while (read(g_wake[0], bytes, sizeof bytes) > 0) {
        }
}

QuitEventForwarder::QuitEventForwarder() {
    const int wake = QuitSignals::WakeFd();
    if (wake < 0 || pipe2(m_stop, O_CLOEXEC) != 0) return;
    m_thread = std::thread([wake, stop = m_stop[0]] {
        pollfd fds[2] = {{wake, POLLIN, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            if (fds[0].revents != 0) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                return;
            }
        }
    });
}

QuitEventForwarder::~QuitEventForwarder() {
    if (m_thread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(m_stop[1], &byte, 1);
        m_thread.join();
    }
    for (int fd : m_stop)
        if (fd >= 0) close(fd);
}

}  // namespace engine
