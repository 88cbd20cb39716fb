#include "ProcessWalk.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvbench {

long udpDatagramsSent()
{
    std::ifstream in("/proc/net/snmp");
    std::string header, values;
    while (std::getline(in, header) && std::getline(in, values)) {
        if (header.rfind("Udp:", 0) != 0)
            continue;
        std::istringstream names(header), numbers(values);
        std::string name, number;
        while (names >> name && numbers >> number)
            if (name == "OutDatagrams")
                return std::atol(number.c_str());
    }
    return 0;
}

ProcessRun runProcess(const std::vector<std::string>& args)
{
    ProcessRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const long sentBefore = udpDatagramsSent();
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
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            run.lines += buf[i] == '\n';
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.datagrams = udpDatagramsSent() - sentBefore;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

SystemCalls countSystemCalls(const std::vector<std::string>& args)
{
    SystemCalls out;
    char name[] = "/tmp/orvbench-strace-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return out;
    ::close(fd);
    std::vector<std::string> traced{"strace", "-f", "-c", "-o", name, "--"};
    traced.insert(traced.end(), args.begin(), args.end());
    const ProcessRun run = runProcess(traced);
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // "100.00  0.008080  128  63  1 total": share, seconds, per call, calls, [errors,] "total".
        if (w.size() >= 5 && w.back() == "total") {
            out.calls = std::atol(w[3].c_str());
            out.failed = w.size() >= 6 ? std::atol(w[4].c_str()) : 0;
            out.ok = run.ok;
        }
    }
    ::unlink(name);
    out.lines = run.lines;
    return out;
}

bool makeInterfaces(int pairs)
{
    std::string batch;
    for (int i = 0; i < pairs; ++i)
        batch += "link add wa" + std::to_string(i) + " type veth peer name wb" + std::to_string(i) + "\n";
    FILE* ip = ::popen("ip -batch -", "w");
    if (!ip)
        return false;
    std::fputs(batch.c_str(), ip);
    return ::pclose(ip) == 0;
}

std::string selfExe()
{
    char exe[4096];
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    return len > 0 ? std::string(exe, std::size_t(len)) : std::string();
}

bool timeWalks(std::vector<WalkSide>& sides, int repetitions, int linesPerRow)
{
    for (int r = 0; r <= repetitions; ++r) {
        for (WalkSide& side : sides) {
            const ProcessRun l = runProcess(side.longWalk);
            const ProcessRun s = runProcess(side.shortWalk);
            if (!l.ok || !s.ok) {
                std::fprintf(stderr, "a walk failed: %s\n", (l.ok ? side.shortWalk : side.longWalk)[0].c_str());
                return false;
            }
            side.longRows = l.lines / linesPerRow;
            side.shortRows = s.lines / linesPerRow;
            side.longRequests = l.datagrams / 2;
            side.shortRequests = s.datagrams / 2;
            if (r == 0 || side.longRows <= side.shortRows)
                continue;
            const double rows = double(side.longRows - side.shortRows);
            side.longWall.add(l.wall);
            side.shortWall.add(s.wall);
            side.shortCpu.add(s.cpu);
            auto beyond = [&side](double longer, double shorter) {
                if (longer >= shorter)
                    return longer - shorter;
                ++side.noisyRounds;
                return 0.0;
            };
            side.wallPerRow.add(beyond(l.wall, s.wall) * 1e6 / rows);
            side.cpuPerRow.add(beyond(l.cpu, s.cpu) * 1e6 / rows);
        }
    }
    return true;
}

int printWalkTable(const std::string& title, const std::string& ours, const std::string& peer, const WalkSide& o,
                   const WalkSide& t, const std::string& row, double goal, double cpuGoal,
                   const std::vector<CompareRow>& extra)
{
    auto ms = [](const Samples& s) {
        Samples out;
        for (double v : s.runs)
            out.add(v * 1e3);
        return out;
    };
    auto count = [](long n) {
        Samples s;
        s.add(double(n));
        return s;
    };
    std::vector<CompareRow> rows{
        {"short walk with start-up, wall (ms)", ms(o.shortWall), ms(t.shortWall), 0},
        {"short walk with start-up, processor (ms)", ms(o.shortCpu), ms(t.shortCpu), 0},
        {"walk of " + std::to_string(o.longRows) + " " + row + "s, wall (ms)", ms(o.longWall), ms(t.longWall), 0},
        {"requests of the long walk", count(o.longRequests), count(t.longRequests), 0},
        {"requests of the short walk", count(o.shortRequests), count(t.shortRequests), 0},
        {"per " + row + ", processor (us)", o.cpuPerRow, t.cpuPerRow, cpuGoal, true},
        {"per " + row + ", wall (us)", o.wallPerRow, t.wallPerRow, goal, true}};
    rows.insert(rows.end(), extra.begin(), extra.end());
    const int over = printCompareTable(title, ours, peer, rows);
    for (const auto& [name, side] : {std::pair<const std::string&, const WalkSide&>{ours, o}, {peer, t}})
        if (side.noisyRounds > 0)
            std::printf("%s: %d figures of a round whose short walk took longer than its long one, counted as 0\n",
                        name.c_str(), side.noisyRounds);
    std::fflush(stdout);
    return over;
}

} // namespace orvbench
