#pragma once

#include <thread>

namespace engine {

// The signals that end a program from outside (SIGTERM, SIGINT, SIGHUP, SIGQUIT, and SIGPIPE
// once what it writes to has gone) ask the game to quit, as its own quit button does, so that it
// saves first and ends cleanly; one that was ignored when the program started (nohup, a
// background job) stays ignored. A file-size limit fails the write that passes it, as a full disk
// does, rather than kill the program.
class QuitSignals {
public:
    // Once, at the start of main, before SDL or anything else puts handlers of its own.
    static void Install();
    // The first signal that asked for a quit, or 0.
    static int Received();
    // The signal's name without "SIG" ("TERM"), for messages.
    static const char* Name(int signal);
    // Readable from the first quit signal on, and never drained, so that any wait that polls it
    // ends then. -1 before Install.
    static int WakeFd();
    // Forgets a signal that came, for tests that raise one.
    static void Forget();
};

// While it lives, a quit signal also arrives as an SDL_QUIT event, so that a loop asleep in
// SDL_WaitEvent wakes for it whichever thread the signal lands on. Made once SDL's events are up,
// and gone before SDL_Quit. Does nothing before QuitSignals::Install.
class QuitEventForwarder {
public:
    QuitEventForwarder();
    ~QuitEventForwarder();
    QuitEventForwarder(const QuitEventForwarder&) = delete;
    QuitEventForwarder& operator=(const QuitEventForwarder&) = delete;

private:
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace engine
