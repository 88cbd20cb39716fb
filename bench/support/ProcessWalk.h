#pragma once
// For benchmarks that time a walk as a whole process beside a peer tool: times a child process
// while counting the lines it prints.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orvbench {

// Runs argv as a child whose output goes into a pipe; the wall time in seconds and the lines it
// printed. False when it did not end with status 0.
inline bool timeProcess(const std::vector<std::string>& args, double& seconds, long& lines)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    lines = 0;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            lines += buf[i] == '\n';
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The running program's own file, to run it again as the walking side ("" when unknown).
inline std::string selfExe()
{
    char exe[4096];
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    return len > 0 ? std::string(exe, std::size_t(len)) : std::string();
}

// One side of the comparison: a long walk and a short one (whose time is the side's start-up),
// the least time of each and the lines each printed.
struct WalkSide {
    std::vector<std::string> longWalk, shortWalk;
    double longBest = 1e300, shortBest = 1e300;
    long longRows = 0, shortRows = 0;
    // Microseconds per row beyond the short walk.
    double perRow() const { return (longBest - shortBest) * 1e6 / double(longRows - shortRows); }
};

// Times every side's walks `repetitions` times after a first round that warms the agent (the sides
// take turns, so drift hits both). False, with a message, when a walk failed.
inline bool timeWalks(std::vector<WalkSide>& sides, int repetitions)
{
    for (int r = 0; r <= repetitions; ++r) {
        for (WalkSide& side : sides) {
            double longTime = 0, shortTime = 0;
            if (!timeProcess(side.longWalk, longTime, side.longRows)
                || !timeProcess(side.shortWalk, shortTime, side.shortRows)) {
                std::fprintf(stderr, "a walk failed: %s\n", side.longWalk[0].c_str());
                return false;
            }
            if (r > 0) {
                side.longBest = std::min(side.longBest, longTime);
                side.shortBest = std::min(side.shortBest, shortTime);
            }
        }
    }
    return true;
}

} // namespace orvbench
