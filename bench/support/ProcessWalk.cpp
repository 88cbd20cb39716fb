/*
 * Runs commands as child processes, measures each one from fork to exit and sets two walking
 * programs side by side. runProcess is the base: it reads the child through pipes and fills a
 * ProcessRun. countSystemCalls puts strace in front of the command, and timeWalks runs the long
 * and the short walk of each side in turn. The samples gather in the WalkSide objects, which
 * printWalkTable only reads, so the timing has to come first.
 */
#include "ProcessWalk.h"

#include <plat/Text.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvbench {

long udpDatagramsSent()
{
    std::ifstream in("/proc/net/snmp");
    std::string header, values;
    while (std::getline(in, header) && std::getline(in, values)) {
        // The file holds lines in pairs, names above values, both starting with the same label.
        // The colon keeps out a label such as "UdpLite:". Taking one word from each line per step
        // keeps a value beside its name, whatever the column's position.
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
    // `ok` starts false, so the early returns below already stand for a failed run.
    ProcessRun run;
    int out[2], err[2];
    if (::pipe(out) != 0)
        return run;
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    // The pointers lead into the strings of `args`, which must stay unchanged until the exec;
    // execvp finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Read before the clock starts, and again only after it has stopped, so that reading /proc is
    // not part of the wall time.
    const long sentBefore = udpDatagramsSent();
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]})
            ::close(fd);
        ::execvp(argv[0], argv.data());
        // Reached only when the exec failed. The message goes into the error pipe and so becomes
        // lastError; _exit leaves alone the output buffers copied from the parent, which exit
        // would print a second time.
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The child's messages go on to this program's standard error; the last line is kept, as what
    // the child said when it failed.
    std::string errors;
    char buf[65536];
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // A pipe ends only when its last writer is gone, hence the closing of the parent's write ends
    // above: with them open this loop would not finish. Both pipes are read together, since a
    // child blocked on a full one could not go on to close the other.
    for (int open = 2; open > 0;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (pollfd& p : fds) {
            if (p.fd < 0 || p.revents == 0)
                continue;
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(p.fd);
                // poll passes over a negative descriptor, as do the test above and the closing
                // loop below.
                p.fd = -1;
                --open;
            } else if (p.fd == out[0]) {
                for (ssize_t i = 0; i < n; ++i)
                    run.lines += buf[i] == '\n';
            } else {
                [[maybe_unused]] const ssize_t w = ::write(2, buf, std::size_t(n));
                errors.append(buf, std::size_t(n));
                // Only the tail matters for the last line: 8,000 bytes kept and 1,000 more make
                // 9,000, cut to the last 4,096.
                if (errors.size() > 8192)
                    errors.erase(0, errors.size() - 4096);
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0)
            ::close(p.fd);
    int status = 0;
    // wait4 gives the usage of this child, with the descendants it waited for; RUSAGE_CHILDREN
    // would add up the earlier runs too.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.datagrams = udpDatagramsSent() - sentBefore;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.ended = WIFEXITED(status)     ? "exit " + std::to_string(WEXITSTATUS(status))
                : WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                      : "ended";
    // The final newline has to go first, or the last line would come out empty: "a\nb\n" becomes
    // "a\nb" and yields "b". With no newline left, npos + 1 is 0 and the whole text is taken.
    const std::string said(plat::trimmedRight(errors, " \n\r\t"));
    run.lastError = said.substr(said.rfind('\n') + 1);
    return run;
}

std::string ProcessRun::failure(const std::vector<std::string>& args) const
{
    std::string command;
    for (const std::string& a : args) {
        // Tested before an argument is added, so the text may pass 80 characters by one whole
        // argument before it is cut short.
        if (command.size() > 80) {
            command += " ...";
            break;
        }
        std::string_view name(a);
        name.remove_prefix(name.rfind('/') + 1); // a program's file name alone (npos + 1 is 0)
        if (!command.empty())
            command += ' ';
        command.append(name);
    }
    command.append(" (").append(ended).append(")");
    if (!lastError.empty())
        command.append(": ").append(lastError);
    return command;
}

SystemCalls countSystemCalls(const std::vector<std::string>& args)
{
    SystemCalls out;
    char name[] = "/tmp/orvbench-strace-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return out;
    ::close(fd);
    // The counts go to a file of their own, apart from what the walk prints, so run.lines still
    // counts the walk's lines; "--" keeps the command's options from strace.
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
            // In the row above, w[3] is 63 calls and w[4] is 1 failed. Without failures strace
            // leaves that column blank, five words remain and w[4] is "total". `ok` stays false
            // when no total row turns up.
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
    // One ip process makes all pairs: 2 gives wa0 with wb0 and wa1 with wb1. The names are fixed,
    // so a second call in the same namespace fails on those already there.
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
    // readlink writes no terminating zero, so the string is built from the length.
    const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    return len > 0 ? std::string(exe, std::size_t(len)) : std::string();
}

bool timeWalks(std::vector<WalkSide>& sides, int repetitions, int linesPerRow)
{
    // Runs repetitions + 1 rounds: round 0 sets the row and request counts but adds no sample.
    for (int r = 0; r <= repetitions; ++r) {
        for (WalkSide& side : sides) {
            const ProcessRun l = runProcess(side.longWalk);
            const ProcessRun s = runProcess(side.shortWalk);
            if (!l.ok || !s.ok) {
                fail("a walk failed in round " + std::to_string(r) + ": " +
                     (l.ok ? s.failure(side.shortWalk) : l.failure(side.longWalk)));
                return false;
            }
            side.longRows = l.lines / linesPerRow;
            side.shortRows = s.lines / linesPerRow;
            side.longRequests = l.datagrams / 2;
            side.shortRequests = s.datagrams / 2;
            // Besides the warming round, this leaves out a round without extra rows, so the
            // divisor below is above zero.
            if (r == 0 || side.longRows <= side.shortRows)
                continue;
            // With 1,001 rows in 0.150 s and 1 row in 0.050 s, 0.1 s over 1,000 rows is 100 us per
            // row; the start-up common to both walks cancels out.
            const double rows = double(side.longRows - side.shortRows);
            side.longWall.add(l.wall);
            side.shortWall.add(s.wall);
            side.shortCpu.add(s.cpu);
            // Kept as measured, at or below zero too: a figure whose rounds mostly showed no
            // difference has a median at or below zero, and fails.
            side.noisyRounds += l.wall <= s.wall || l.cpu <= s.cpu ? 1 : 0;
            side.wallPerRow.add((l.wall - s.wall) * 1e6 / rows);
            side.cpuPerRow.add((l.cpu - s.cpu) * 1e6 / rows);
        }
    }
    return true;
}

Outcome printWalkTable(const std::string& title, const std::string& ours, const std::string& peer, const WalkSide& o,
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
    // Only the last two rows carry goals, and their `true` has them judged on medians, as
    // differences of two runs. They are in microseconds already, while the wall and processor
    // times above them are turned from seconds into milliseconds.
    std::vector<CompareRow> rows{
        {"short walk with start-up, wall (ms)", ms(o.shortWall), ms(t.shortWall), 0},
        {"short walk with start-up, processor (ms)", ms(o.shortCpu), ms(t.shortCpu), 0},
        {"walk of " + std::to_string(o.longRows) + " " + row + "s, wall (ms)", ms(o.longWall), ms(t.longWall), 0},
        {"requests of the long walk", count(o.longRequests), count(t.longRequests), 0},
        {"requests of the short walk", count(o.shortRequests), count(t.shortRequests), 0},
        {"per " + row + ", processor (us)", o.cpuPerRow, t.cpuPerRow, cpuGoal, true},
        {"per " + row + ", wall (us)", o.wallPerRow, t.wallPerRow, goal, true}};
    rows.insert(rows.end(), extra.begin(), extra.end());
    const Outcome outcome = printCompareTable(title, ours, peer, rows);
    for (const auto& [name, side] : {std::pair<const std::string&, const WalkSide&>{ours, o}, {peer, t}})
        if (side.noisyRounds > 0)
            std::printf("%s: %d rounds whose long walk took no longer than the short one, by wall or processor time "
                        "(their differences are kept as measured)\n",
                        name.c_str(), side.noisyRounds);
    // Children's messages are written straight to descriptor 2, so the table is pushed out before
    // a later run can overtake it.
    std::fflush(stdout);
    return outcome;
}

} // namespace orvbench
