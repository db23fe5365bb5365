#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// A forked child that runs `body`, reports the one byte it answers, then stays alive holding
// whatever it took (a lock, an open store) until Kill: a kill runs no destructor, as when the
// system ends a game.
class HeldChild {
public:
    explicit HeldChild(const std::function<char()>& body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            close(fds[0]);
            const char report = body();
            if (write(fds[1], &report, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(fds[1]);
        if (m_Pid > 0 && read(fds[0], &m_Report, 1) != 1) m_Report = 0;
        close(fds[0]);
    }
    ~HeldChild() { Kill(); }
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    // What the body answered; 0 when the child never got to answer.
    char Report() const { return m_Report; }
    // True when the child died of the kill, as it should.
    bool Kill() {
        if (m_Pid <= 0) return false;
        kill(m_Pid, SIGKILL);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_Pid = -1;
    char m_Report = 0;
};
