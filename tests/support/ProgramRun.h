#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

// The program itself run as a child, as a player or a shell would start it: its standard output
// in a pipe the test reads (or thrown away), its standard error in a file, the signals that end
// it at their defaults whatever the test runner left them at. Killed, if still running, at the
// end of the test.
class ProgramRun {
public:
    struct Setup {
        std::vector<std::string> args;  // after the program's name
        // Variables to set, or with no value to remove.
        std::vector<std::pair<std::string, std::optional<std::string>>> env;
        std::string cwd;
        std::string errFile;       // empty: /dev/null
        bool readOut = false;      // standard output into a pipe for ReadLine; else /dev/null
        bool pipeIgnored = false;  // started with SIGPIPE ignored, as some parents do
        std::optional<rlim_t> fileSizeLimit;  // bytes, as `ulimit -f` sets it
        std::string program = TENFOLD_BINARY;
    };

    explicit ProgramRun(const Setup& setup) {
        std::vector<std::string> args = {setup.program};
        args.insert(args.end(), setup.args.begin(), setup.args.end());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& [name, value] : setup.env)
                replaced = replaced || entry.rfind(name + "=", 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        for (const auto& [name, value] : setup.env)
            if (value) env.push_back(name + "=" + *value);
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int out[2] = {-1, -1};
        if (setup.readOut && pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (setup.readOut)
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string err = setup.errFile.empty() ? "/dev/null" : setup.errFile;
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (!setup.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.cwd.c_str());
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults, none;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ})
            if (!(s == SIGPIPE && setup.pipeIgnored)) sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // An ignored signal stays ignored through exec.
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        if (setup.pipeIgnored) sigaction(SIGPIPE, &ignore, &old);
        // Limits too are inherited; the test writes nothing while its own is lowered.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit own = limit;
        if (setup.fileSizeLimit) {
            limit.rlim_cur = *setup.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (posix_spawn(&m_Pid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0)
            m_Pid = -1;
        if (setup.fileSizeLimit) setrlimit(RLIMIT_FSIZE, &own);
        if (setup.pipeIgnored) sigaction(SIGPIPE, &old, nullptr);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (setup.readOut) {
            close(out[1]);
            m_Out = out[0];
        }
    }
    ~ProgramRun() {
        CloseOut();
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return m_Pid > 0; }
    pid_t Pid() const { return m_Pid; }
    bool Signal(int signal) const { return m_Pid > 0 && kill(m_Pid, signal) == 0; }

    // The next line of its standard output, without the newline; empty when none came in time.
    std::string ReadLine(double seconds) {
        const double end = Now() + seconds;
        for (;;) {
            const size_t newline = m_Pending.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_Pending.substr(0, newline);
                m_Pending.erase(0, newline + 1);
                return line;
            }
            pollfd fd{m_Out, POLLIN, 0};
            const double left = end - Now();
            if (m_Out < 0 || left <= 0 || poll(&fd, 1, static_cast<int>(left * 1000) + 1) <= 0)
                return {};
            char buffer[4096];
            const ssize_t n = read(m_Out, buffer, sizeof buffer);
            if (n <= 0) return {};
            m_Pending.append(buffer, static_cast<size_t>(n));
        }
    }
    // Nobody reads its output any more, as when `head` has had its line.
    void CloseOut() {
        if (m_Out >= 0) close(m_Out);
        m_Out = -1;
    }

    // How it ended: its exit status, or 128 + the signal that killed it. -1 when it was still
    // running after `seconds`; it is killed then.
    int Wait(double seconds) {
        if (m_Pid <= 0) return -1;
        const double end = Now() + seconds;
        int status = 0;
        for (;;) {
            const pid_t done = waitpid(m_Pid, &status, WNOHANG);
            if (done == m_Pid) break;
            if (done < 0 && errno != EINTR) return -1;
            if (Now() > end) {
                kill(m_Pid, SIGKILL);
                waitpid(m_Pid, nullptr, 0);
                m_Pid = -1;
                return -1;
            }
            const timespec pause{0, 5'000'000};
            nanosleep(&pause, nullptr);
        }
        m_Pid = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Waits until the file holds `text`; false when it did not in time.
    static bool WaitForText(const std::string& path, const std::string& text, double seconds) {
        const double end = Now() + seconds;
        while (Read(path).find(text) == std::string::npos) {
            if (Now() > end) return false;
            const timespec pause{0, 10'000'000};
            nanosleep(&pause, nullptr);
        }
        return true;
    }

private:
    static double Now() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }

    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Pending;
};
