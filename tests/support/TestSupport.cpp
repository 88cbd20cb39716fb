/*
 * Starts programs for the tests and builds the surroundings they need: temporary folders, SNMP
 * agents and simulators, a mail server, an X server with a window manager, and network namespaces
 * joined by a bridge. Commands that end by themselves go through run(), which collects their
 * output and exit code; servers are held in a Process, which gives each a process group of its own
 * and ends that group in stop(). The server constructors start their process and then poll until
 * it shows itself ready or has ended; they throw with its log when it did not come up, while
 * XServer keeps a problem text instead. Afterwards the tests watch the servers through files in
 * their temporary folders, a control socket, or /proc.
 */
#include "TestSupport.h"

#include <plat/Text.h>
#include <plat/XConnection.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. It is handed to posix_spawnp, so a child starts
// with the test's environment as it is at that moment, including what ProgramFolders has set.
extern char** environ;

namespace fs = std::filesystem;

namespace orvtest {

// A variable that is set but empty counts as unset: with TMPDIR="" the fallback "/tmp" is taken,
// rather than building a path that starts at the root folder.
static std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string sourceDir()
{
    return envOr("ORV_SOURCE_DIR", ".");
}
std::string dataDir()
{
    return sourceDir() + "/tests/data";
}
// MIB_CORPUS replaces the whole path, not just the source folder. With neither variable set the
// result is "./tests/data/mibs", which depends on the folder the test was started in.
std::string mibCorpusDir()
{
    return envOr("MIB_CORPUS", dataDir() + "/mibs");
}
std::string binaryDir()
{
    return envOr("ORV_BINARY_DIR", ".");
}

TempDir::TempDir()
{
    std::string tmpl = envOr("TMPDIR", "/tmp") + "/orvtest.XXXXXX";
    // mkdtemp writes the chosen name over the six X, so it needs a writable buffer with its own
    // ending null. The folder it makes is open to its owner alone, which matters to servers that
    // change to another user.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    path_ = buf.data();
}

TempDir::~TempDir()
{
    // The error code form keeps a failed removal from throwing out of a destructor. Here the mere
    // presence of ORV_KEEP_TEMP counts, even with an empty value, unlike the variables read by
    // envOr().
    std::error_code ec;
    if (std::getenv("ORV_KEEP_TEMP") == nullptr)
        fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const
{
    // The name may contain folders, which are made on the way: "a/b.txt" makes "a" first. An
    // absolute name would replace the temporary folder altogether, as the path operator does.
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << content;
    if (!f)
        throw std::runtime_error("cannot write " + p.string());
}

// The pointers lead into the strings of `argv`, so that vector must outlive the result and stay
// unchanged until the spawn has returned. The cast is there because the exec interface takes char*
// although it leaves the texts alone; the null pointer marks the end of the list.
static std::vector<char*> cargv(const std::vector<std::string>& argv)
{
    std::vector<char*> v;
    for (auto& a : argv)
        v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

// Spawns the command with a pipe on each standard stream, writes the input, then gathers both
// outputs until the child has ended or the time is up. The exit code is filled in just for a child
// that exited by itself; after a failed start, a signal or a timeout it keeps the value RunResult
// begins with, and for a failed start or a timeout `err` says what happened.
RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, const std::string& input)
{
    RunResult r;
    if (argv.empty())
        return r;
    int outp[2], errp[2], inp[2];
    if (pipe(outp) || pipe(errp) || pipe(inp))
        return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copies onto 0, 1 and 2 come before the closes, as the actions run in the order they are
    // added. The child must not keep the pipes' original descriptors: holding the write end of its
    // own input, it would never see that input end.
    posix_spawn_file_actions_adddup2(&fa, inp[0], 0);
    posix_spawn_file_actions_adddup2(&fa, outp[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errp[1], 2);
    for (int fd : {outp[0], outp[1], errp[0], errp[1], inp[0], inp[1]})
        posix_spawn_file_actions_addclose(&fa, fd);
    auto av = cargv(argv);
    pid_t pid = -1;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) below.
    // The program name is looked up in PATH when it has no slash.
    int rc = posix_spawnp(&pid, av[0], &fa, nullptr, av.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(outp[1]);
    ::close(errp[1]);
    ::close(inp[0]);
    // The write end is closed afterwards with or without input, so a child that reads its standard
    // input meets the end of the file instead of waiting for more.
    if (!input.empty())
        (void)!::write(inp[1], input.data(), input.size());
    ::close(inp[1]);
    if (rc != 0) {
        ::close(outp[0]);
        ::close(errp[0]);
        r.err = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    // Drain both pipes while waiting, so a chatty child never blocks.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    bool done = false, killed = false;
    pollfd fds[2] = {{outp[0], POLLIN, 0}, {errp[0], POLLIN, 0}};
    int open = 2;
    // Both conditions are needed. A child may close its outputs well before it exits, and output
    // may still lie in the pipes once it has been reaped. A timeout does not leave the loop
    // either: the child is killed once, and the loop goes on to collect the remaining output and
    // the status.
    while (open > 0 || !done) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        if (open > 0) {
            // The short limit lets the deadline and the child's end be looked at even while it
            // prints nothing. poll() passes over an entry whose descriptor is -1, which is how a
            // finished pipe drops out below.
            int n = ::poll(fds, 2, 20);
            for (int i = 0; n > 0 && i < 2; ++i) {
                // A hangup does not mean the pipe is empty: data written before the child ended
                // may still be there. So a hangup leads to a read as well, and the pipe is closed
                // when read() delivers nothing more.
                if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char buf[4096];
                    ssize_t k = ::read(fds[i].fd, buf, sizeof buf);
                    if (k > 0)
                        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(k));
                    else {
                        ::close(fds[i].fd);
                        fds[i].fd = -1;
                        --open;
                    }
                }
            }
        } else {
            // With both pipes closed there is nothing left to poll, and without a pause the loop
            // would spin until the child ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Once the child has been reaped its number is free for another process, so it is not
        // waited for again.
        if (!done && ::waitpid(pid, &status, WNOHANG) == pid)
            done = true;
    }
    for (auto& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    if (!killed && WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    // Goes after whatever the child itself wrote to its error stream. The limit is cut to whole
    // seconds: 1500 ms is reported as 1 s.
    if (killed)
        r.err += "\n(" + argv[0] + " was stopped: it had not ended within " +
                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s)\n";
    return r;
}

// Starts a program that runs beside the test: it reads nothing, and both its output streams are
// appended to the log file, or dropped without one. Appending lets a second program write to the
// same log without wiping the first one's lines. A failed start throws, so a constructed object
// holds a child that was really started.
Process::Process(const std::vector<std::string>& argv, const std::string& logFile, int passFd)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string log = logFile.empty() ? "/dev/null" : logFile;
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // The copy on 3 has no close-on-exec mark, so a caller can pass a descriptor that has one: the
    // child sees it as 3, and the original closes when the program starts.
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, passFd, 3);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    // Group 0 means a new group numbered like the child itself. stop(), pause() and resume()
    // signal -pid_ and so reach the programs the child has started too, and the test's own group
    // is left out.
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&at, 0);
    auto av = cargv(argv);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, av[0], &fa, &at, av.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    pid_ = pid;
}

Process::~Process()
{
    stop();
}

// The source gives up the number, so its destructor finds nothing to stop. Two objects with the
// same number would both signal and reap the one child.
Process::Process(Process&& o) noexcept : pid_(o.pid_)
{
    o.pid_ = -1;
}

// The process held so far is stopped first, which can take seconds when it does not react to
// SIGTERM. The servers here assign to a member that holds no process yet, where stop() returns at
// once.
Process& Process::operator=(Process&& o) noexcept
{
    if (this != &o) {
        stop();
        pid_ = o.pid_;
        o.pid_ = -1;
    }
    return *this;
}

// waitpid() gives 0 just as long as the child exists and has not ended. The call that sees the end
// also reaps the child and drops its exit status, so use terminate() or endBySignal() when the
// status matters. Later calls get an error from waitpid() and return false too.
bool Process::running() const
{
    if (pid_ <= 0)
        return false;
    int status;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
}

// Asks the whole group to end, then forces it. SIGCONT comes first because a stopped process would
// not act on SIGTERM until it is continued. The started program has 150 turns of 20 ms, about 3 s,
// before SIGKILL. With no process held it does nothing, so it may be called repeatedly.
void Process::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGCONT);
    ::kill(-pid_, SIGTERM);
    int status;
    for (int i = 0; i < 150; ++i) {
        // Anything but 0 ends the wait: the child's number when it is reaped here, or -1 when
        // running() reaped it earlier.
        if (::waitpid(pid_, &status, WNOHANG) != 0) {
            ::kill(-pid_, SIGKILL); // whatever the group left behind
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Returns the exit code, or 128 plus the signal number. When the wait runs out the process is
// stopped by force, and the result is the status SignalEnd starts with.
int Process::terminate(std::chrono::milliseconds wait)
{
    return endBySignal(SIGTERM, wait).status;
}

namespace {

// Seconds of processor time (user and system) process `pid` has used so far.
double cpuSecondsOf(int pid)
{
    std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    // The program's name stands in parentheses and may itself contain spaces or a closing
    // parenthesis, so the fields are counted from the last one.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skips the parenthesis and the space after it: "7 (my prog) S 1 ..." leaves "S 1 ...", whose
    // first word is field 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        else if (i == 15)
            stime = std::stoll(field);
    }
    // The figures are in clock ticks: with 100 ticks a second, 150 of user and 50 of system time
    // make 2.0 s.
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

// Sends the signal to the process alone, not to its group, and measures how it ends: wall time,
// processor time since the signal, and wall time without the main thread's waits for a processor.
// An end within the limit fills in every figure and the status. When the limit passes, the process
// is stopped by force, and the status and the unqueued time keep their initial values.
SignalEnd Process::endBySignal(int signal, std::chrono::milliseconds wait)
{
    SignalEnd end;
    if (pid_ <= 0)
        return end;
    const double cpuBefore = cpuSecondsOf(pid_);
    // The main thread's id equals the process id. The clock starts before the signal is sent, so
    // none of the ending is missed. Making it throws when the process's figures can no longer be
    // read from /proc.
    const ThreadClock mainThread(pid_, pid_);
    const auto start = std::chrono::steady_clock::now();
    ::kill(pid_, signal);
    const auto until = start + wait;
    int status = 0;
    rusage usage{};
    while (std::chrono::steady_clock::now() < until) {
        // Seen ended but not yet reaped, so that its scheduler figures can still be read.
        siginfo_t ended{};
        // With WNOHANG, waitid() also returns 0 when nothing has ended and then names no process.
        // That is why the structure is zeroed on each turn and the number in it is compared.
        // WNOWAIT leaves the child as a zombie, whose /proc entries remain until wait4() below
        // reaps it.
        if (::waitid(P_PID, id_t(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid_) {
            end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            end.unqueuedSeconds = std::chrono::duration<double>(mainThread.unqueued()).count();
            ::wait4(pid_, &status, 0, &usage);
            // The usage covers the process's whole life, so what it had used before the signal is
            // taken off: 1.50 s in all and 1.20 s before leave 0.30 s for the ending.
            end.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6 - cpuBefore;
            // The convention of the shell: an exit with 3 gives 3, and an end by SIGTERM, signal
            // 15, gives 143.
            end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            ::kill(-pid_, SIGKILL); // whatever the group left behind
            pid_ = -1;
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The process still runs, so its processor time comes from /proc, and it must be read before
    // stop() reaps the process and its entry disappears.
    end.seconds = std::chrono::duration<double>(wait).count();
    end.cpuSeconds = cpuSecondsOf(pid_) - cpuBefore;
    stop();
    return end;
}

namespace {

// The state letter and process group of /proc/<pid>[/task/<tid>]/stat, or 0 and -1 when it is gone.
std::pair<char, long> stateAndGroup(const std::string& statFile)
{
    // A process or thread that has gone gives an empty text, hence no parenthesis and the pair 0
    // and -1. For "7 (sh) T 1 7 ..." the three words read are the state T, the parent 1 and the
    // group 7.
    const std::string stat = fileText(statFile);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return {0, -1};
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    long parent = 0, group = -1;
    fields >> state >> parent >> group;
    return {state, group};
}

// Whether every thread of process `pid` has stopped (or ended).
bool threadsStopped(const std::string& pid)
{
    std::error_code ec;
    // Threads may come and go during the listing, so the forms with an error code are used. If the
    // process's folder is gone, the loop ends at once and the process counts as stopped.
    for (auto it = fs::directory_iterator("/proc/" + pid + "/task", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const char state = stateAndGroup(it->path().string() + "/stat").first;
        // T is a stop by a signal and t a stop by a tracer; Z and X are ended threads, and 0 is
        // one that vanished between the listing and the read. None of these can run any more until
        // it is continued.
        if (state != 0 && state != 'T' && state != 't' && state != 'Z' && state != 'X')
            return false;
    }
    return true;
}

// Waits until the stop sent to `pid` (with `group`, to its whole process group) has been taken by
// every thread: kill() returns once the signal is queued, and on a busy machine the thread that takes
// it may not run for a while, while another thread of the process still answers a connection.
void waitStopped(int pid, bool group)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        bool stopped = true;
        if (!group) {
            stopped = threadsStopped(std::to_string(pid));
        } else {
            std::error_code ec;
            // There is no list of a group's members, so every process in /proc is asked for its
            // group. The search starts anew on each turn and stops at the first member that still
            // runs.
            for (auto it = fs::directory_iterator("/proc", ec); stopped && !ec && it != fs::directory_iterator();
                 it.increment(ec)) {
                // Process folders have names of digits alone; entries such as "meminfo" or "self"
                // are passed over.
                const std::string name = it->path().filename().string();
                if (name.find_first_not_of("0123456789") == std::string::npos &&
                    stateAndGroup(it->path().string() + "/stat").second == pid)
                    stopped = threadsStopped(name);
            }
        }
        if (stopped)
            return;
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("process " + std::to_string(pid) + " did not stop within a minute");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

// When this returns, the threads of the group's processes have been seen stopped, so a test can
// count on no further answer until resume(). It throws when the stop takes longer than a minute.
void Process::pause()
{
    if (pid_ > 0) {
        ::kill(-pid_, SIGSTOP);
        waitStopped(pid_, true);
    }
}
void Process::resume()
{
    if (pid_ > 0)
        ::kill(-pid_, SIGCONT);
}

// Looks for a port in one of the kernel's socket tables. The local address is not compared, so a
// socket on any address with that port counts. A null `state` accepts every state, and a file that
// cannot be read gives false.
static bool portInTable(const char* file, int port, const char* state)
{
    std::ifstream f(file);
    std::string line;
    // The first line holds the column titles.
    std::getline(f, line);
    while (std::getline(f, line)) {
        std::istringstream is(line);
        std::string sl, local, remote, st;
        is >> sl >> local >> remote >> st;
        auto colon = local.rfind(':');
        if (colon == std::string::npos)
            continue;
        // The port is the hexadecimal number after the last colon: "0100007F:00A1" gives 0xA1,
        // which is 161.
        int p = static_cast<int>(std::strtol(local.c_str() + colon + 1, nullptr, 16));
        if (p == port && (state == nullptr || st == state))
            return true;
    }
    return false;
}

// Sends the same datagram `count` times with few system calls and returns how many were handed to
// the kernel. That is less than `count` just when an error other than EINTR or ENOBUFS ends it
// early.
int sendCopies(int socket, const std::string& datagram, int count)
{
    // All 256 entries point at the caller's one text, so nothing is copied, and `datagram` must
    // stay unchanged until the call returns.
    std::vector<iovec> iov(256, iovec{const_cast<char*>(datagram.data()), datagram.size()});
    std::vector<mmsghdr> msgs(256);
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        msgs[i].msg_hdr = {};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    // The kernel may take fewer messages than offered, so the count goes on from what it reports.
    // With 600 copies and full batches the calls send 256, 256 and 88. An interrupted call or a
    // full queue gives -1, which adds nothing and is tried again.
    for (int sent = 0; sent < count;) {
        const int n = ::sendmmsg(socket, msgs.data(), static_cast<unsigned>(std::min(256, count - sent)), 0);
        if (n < 0 && errno != EINTR && errno != ENOBUFS)
            return sent;
        sent += std::max(n, 0);
    }
    return count;
}

bool udpPortBound(int port)
{
    return portInTable("/proc/net/udp", port, nullptr) || portInTable("/proc/net/udp6", port, nullptr);
}
// "0A" is the listening state in the kernel's table. Without it, a connection that merely uses
// this port as its local end would count as a server.
bool tcpPortListening(int port)
{
    return portInTable("/proc/net/tcp", port, "0A") || portInTable("/proc/net/tcp6", port, "0A");
}

// Returns true when the process already runs inside the private namespace. Otherwise it replaces
// the process with `netnsRun`, which gets the program's own name and arguments to start again.
// execv() does not come back when it works, so false means the runner could not be started. Call
// it first thing in main(), as anything done before is lost.
bool enterPrivateNetns(const char* netnsRun, int argc, char** argv)
{
    if (const char* in = std::getenv("ORV_IN_NETNS"); in && std::strcmp(in, "1") == 0)
        return true;
    std::vector<char*> args = {const_cast<char*>(netnsRun)};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::perror("netns-run");
    return false;
}

// Looks whether the programs are there and may be executed, without starting anything. openbox
// matters just to a test that asks for a window manager.
bool XServer::available(bool windowManager)
{
    return ::access("/usr/bin/Xvfb", X_OK) == 0 && (!windowManager || ::access("/usr/bin/openbox", X_OK) == 0);
}

namespace {

// How long the test's X server and window manager may take to come up: a limit that only catches
// one that never does, however busy the machine.
constexpr auto kDesktopStartLimit = std::chrono::minutes(5);

// The last lines of a log, for a message.
std::string logTail(const std::string& path)
{
    const std::string text = fileText(path);
    // Cut by size rather than by line, so the first line shown may be incomplete: a log of 1000
    // characters gives "..." and its last 600.
    return text.size() > 600 ? "..." + text.substr(text.size() - 600) : text;
}

// The display number the server writes on `fd` once it accepts connections ("" when it wrote none
// before it ended or the time was up).
std::string readDisplayNumber(int fd, const Process& server, std::chrono::steady_clock::time_point until)
{
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of at most a second, so that a server that has ended is noticed long
        // before the full limit.
        const int n = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (n < 0 && errno != EINTR)
            return {};
        // Covers both a slice that passed without data and an interrupted poll(): either way the
        // server is looked at and the wait goes on.
        if (n <= 0) {
            if (!server.running())
                return {};
            continue;
        }
        char buffer[32];
        const ssize_t k = ::read(fd, buffer, sizeof buffer);
        // The end of the file means that no process holds the write end any more, so no number can
        // come.
        if (k <= 0)
            return {};
        text.append(buffer, size_t(k));
    }
    text.resize(text.find('\n'));
    // "57\n" gives "57". Anything but digits before the line's end gives "", since the caller
    // builds the display's name from this text.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

// Waits until the window manager has announced itself: the root window's _NET_SUPPORTING_WM_CHECK
// names a window that names itself the same way (it has taken the screen then, and manages every
// window mapped from now on). Woken by the property's change; empty when announced, else why not.
std::string awaitWindowManager(const plat::xserver::Connection& x, const Process& manager,
                               std::chrono::steady_clock::time_point until)
{
    // Property changes are asked for before the first look. The other way round, an announcement
    // made between the look and the request would not wake the wait.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.get(), plat::xserver::root(x.get()), XCB_CW_EVENT_MASK, &mask);
    while (!plat::xserver::managerAnnounced(x.get())) {
        if (!x.ok())
            return "the connection to the X server broke";
        if (!manager.running())
            return "openbox ended before it announced itself";
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "openbox did not announce itself (_NET_SUPPORTING_WM_CHECK) within " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kDesktopStartLimit).count()) + " s";
        // A property change wakes the wait; whether openbox still runs is looked at every second.
        pollfd p{xcb_get_file_descriptor(x.get()), POLLIN, 0};
        ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        // What the events say does not matter, as the loop asks the server again anyway. They are
        // taken out so that the next poll() waits for something new, and each is freed because xcb
        // hands over its ownership.
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.get()))
            std::free(e);
    }
    return {};
}

} // namespace

XServer::XServer(const std::string& logFile, const Options& options)
{
    // One limit for the server and the window manager together: what the first uses up is no
    // longer there for the second.
    const auto until = std::chrono::steady_clock::now() + kDesktopStartLimit;
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // The server tries display numbers until it finds one free (its lock file and sockets are its
    // own) and writes that number on descriptor 3 once it takes connections. It never resets: a
    // server that resets when its last client leaves refuses the connections that come meanwhile
    // (the test's next look at the screen, or the program's own start).
    int fds[2];
    // Both ends close when a program is started, so a child gets just the copy placed on
    // descriptor 3. A stray write end in another process would keep the read end from ever
    // reporting the end of the file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // Moves the write end to 10 or above. Process puts its own files on 0, 1 and 2 in the child
    // before it copies this one to 3, so a pipe end that happened to have one of those low numbers
    // would be overwritten first.
    const int passed = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    try {
        proc_ = Process({"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", screen},
                        logFile, passed);
    } catch (const std::exception& e) {
        problem_ = e.what();
    }
    ::close(passed);
    // By now the test has closed its own write ends, so the server's copy is the one that counts:
    // when the server dies, the read ends at once instead of waiting out the limit.
    const std::string number = problem_.empty() ? readDisplayNumber(fds[0], proc_, until) : std::string();
    ::close(fds[0]);
    if (!problem_.empty())
        return;
    if (number.empty()) {
        problem_ = "Xvfb named no display it took within " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kDesktopStartLimit).count()) +
                   " s: " + logTail(logFile);
        return;
    }
    display_ = ":" + number;
    const plat::xserver::Connection x(display_);
    if (!x.ok()) {
        problem_ = "no connection to the X server on " + display_;
        return;
    }
    if (!options.windowManager)
        return;
    // openbox as a desktop runs it, but with its configuration and state in a folder of its own;
    // it says on its standard error when it gives up.
    const std::string wmLog = logFile + ".openbox";
    try {
        // `env` sets the variables for openbox alone and then becomes openbox, so the process
        // number held here is the window manager's own. runOnDesktop() hands that number to the
        // program under test.
        windowManager_ =
            Process({"env", "DISPLAY=" + display_, "HOME=" + home_.path(), "XDG_CONFIG_HOME=" + home_.path(),
                     "XDG_CACHE_HOME=" + home_.path(), "/usr/bin/openbox", "--sm-disable"},
                    wmLog);
    } catch (const std::exception& e) {
        problem_ = e.what();
        return;
    }
    // An empty answer means the window manager has announced itself; otherwise the reason is kept
    // together with the end of its log, and ok() is left to report it.
    if (std::string why = awaitWindowManager(x, windowManager_, until); !why.empty())
        problem_ = why + " on " + display_ + ": " + logTail(wmLog);
}

// Waits until a dialog window is on the screen, woken by the X server's events. It gives false
// when the time is up, when the connection breaks, or when the X server had not come up in the
// first place.
bool XServer::waitForDialog(std::chrono::milliseconds limit) const
{
    if (!ok())
        return false;
    const plat::xserver::Connection x(display_);
    if (!x.ok())
        return false;
    const xcb_window_t root = plat::xserver::root(x.get());
    // Windows mapped on the screen (each top-level window is a child of the root without a window
    // manager, a child of its frame with one) and their type as it changes.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Asked for before the first look, so that a window mapped between the look and the wait still
    // wakes it.
    xcb_change_window_attributes(x.get(), root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t type = plat::xserver::atom(x.get(), "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dialog = plat::xserver::atom(x.get(), "_NET_WM_WINDOW_TYPE_DIALOG");
    auto shown = [&] {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), root), nullptr);
        bool found = false;
        const int n = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < n && !found; ++i) {
            // A window may be destroyed between the listing and this question. There is no reply
            // then, and the window counts as not shown.
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), children[i]), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            // The first type named is the one the window asks for.
            if (viewable)
                found = plat::xserver::property32(x.get(), children[i], type, XCB_ATOM_ATOM, 1) ==
                        std::vector<uint32_t>{dialog};
        }
        std::free(tree);
        return found;
    };
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!shown()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !x.ok())
            return false;
        // The wait is cut into slices of a second at most, after which the windows are listed
        // again. A change whose event was already taken in with a reply is therefore found a
        // second later at worst.
        pollfd p{xcb_get_file_descriptor(x.get()), POLLIN, 0};
        ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.get()))
            std::free(e);
    }
    return true;
}

RunResult runOnDesktop(const std::string& logFile, const std::string& program, const std::string& filter,
                       const std::vector<std::string>& env, DesktopSize size)
{
    // The X server belongs to this one run and is ended on return, after run() has collected the
    // program's result. Its failure is told apart from the program's by the exit code -1 and the
    // text in `err`.
    XServer x(logFile, {size.width, size.height, true});
    if (!x.ok())
        return {-1, "", "the test's X server did not come up (its environment, not the program): " + x.problem()};
    std::vector<std::string> argv = {"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display(),
                                     "ORV_WINDOW_MANAGER_PID=" + std::to_string(x.windowManagerPid()),
                                     "ASAN_OPTIONS=detect_leaks=0:max_free_fill_size=4096"};
    // The caller's settings come after the ones above, and `env` lets the later of two assignments
    // win, so a test can replace any of them.
    argv.insert(argv.end(), env.begin(), env.end());
    argv.insert(argv.end(), {program, "--gtest_filter=" + filter});
    return run(argv, std::chrono::minutes(5));
}

// The condition is tested before the clock, so it is asked at least once even with a limit of 0,
// and a slow test that comes out true after the deadline still counts. The limit does not
// interrupt a running `pred`; one that can hang needs a limit of its own.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ThreadClock::ThreadClock() : ThreadClock(int(::getpid()), currentThread()) {}

// The kernel's schedstat file gives, for one thread, the nanoseconds it has run and the
// nanoseconds it was ready to run but waited for a processor. The clock keeps a first sample, and
// its readings are differences from that.
ThreadClock::ThreadClock(int pid, int tid)
    : path_("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat")
{
    restart();
}

// The kernel's thread id, which names the folder under /proc/<pid>/task; the ids of the C++ and
// pthread libraries would not fit there.
int ThreadClock::currentThread()
{
    return int(::gettid());
}

void ThreadClock::restart()
{
    start_ = sample();
}

ThreadClock::Sample ThreadClock::sample() const
{
    Sample s;
    // Taken after the figures, so that no time the thread spent is missing from the wall time.
    std::istringstream figures(fileText(path_));
    long long running = 0, queued = 0;
    // A thread that has ended and gone leaves no file, and so no figures. Throwing keeps a test
    // from taking the missing figures for a time of 0.
    if (!(figures >> running >> queued))
        throw std::runtime_error("no scheduler figures in " + path_);
    s.at = std::chrono::steady_clock::now();
    s.running = std::chrono::nanoseconds(running);
    s.queued = std::chrono::nanoseconds(queued);
    return s;
}

std::chrono::milliseconds ThreadClock::wall() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(sample().at - start_.at);
}

// The time the thread neither ran nor was ready to run, that is, slept or was blocked. With 100 ms
// of wall time, 30 ms running and 20 ms queued, this gives 50 ms.
std::chrono::milliseconds ThreadClock::waited() const
{
    const Sample now = sample();
    return std::chrono::duration_cast<std::chrono::milliseconds>((now.at - start_.at) - (now.running - start_.running) -
                                                                 (now.queued - start_.queued));
}

// Wall time without the waits for a processor, so a busy machine weighs less on a measured time.
// With 100 ms of wall time, 30 ms running and 20 ms queued, this gives 80 ms.
std::chrono::milliseconds ThreadClock::unqueued() const
{
    const Sample now = sample();
    return std::chrono::duration_cast<std::chrono::milliseconds>((now.at - start_.at) - (now.queued - start_.queued));
}

// A file that is missing or cannot be read gives an empty text and no error. The waits here rely
// on that: they look for a phrase in logs that may not have been made yet.
static std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

static int firstPort(const std::string& listen)
{
    auto comma = listen.find(',');
    std::string first = listen.substr(0, comma);
    auto colon = first.rfind(':');
    return colon == std::string::npos ? 161 : std::atoi(first.c_str() + colon + 1);
}

// The address of an agent's first endpoint (`listen`, "udp:ADDRESS:PORT" or "udp:PORT") that a
// request from inside `netns` (empty: this namespace) reaches: the address it names, else loopback,
// or the namespace's own first address where loopback has none.
static std::string probeAddress(const std::string& listen, const std::string& netns)
{
    std::string first = listen.substr(0, listen.find(','));
    if (first.rfind("udp:", 0) == 0)
        first.erase(0, 4);
    const auto colon = first.rfind(':');
    const std::string host = colon == std::string::npos ? std::string() : first.substr(0, colon);
    if (!host.empty() && host != "0.0.0.0")
        return host;
    if (netns.empty())
        return "127.0.0.1";
    std::istringstream lines(run({"ip", "-n", netns, "-4", "-o", "addr", "show"}).out);
    std::string own;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word == "inet" && words >> word) {
                const std::string address = word.substr(0, word.find('/'));
                if (address == "127.0.0.1")
                    return address;
                // Loopback is preferred wherever it appears, so the first other address is just
                // remembered until every line has been read.
                if (own.empty())
                    own = address;
            }
    }
    return own.empty() ? "127.0.0.1" : own;
}

// Writes a configuration of its own, starts snmpd on it, in the namespace `netns` if one is named,
// and returns once the agent answers. If that fails it throws; the Process member is complete by
// then, so its destructor still ends the agent.
Snmpd::Snmpd(const SnmpdConfig& cfg, const std::string& netns)
{
    std::ostringstream c;
    c << "agentaddress " << cfg.listen << "\n";
    if (!cfg.roCommunity.empty())
        c << "rocommunity " << cfg.roCommunity << " default\n";
    if (!cfg.rwCommunity.empty())
        c << "rwcommunity " << cfg.rwCommunity << " default\n";
    for (auto& u : cfg.users) {
        c << "createUser " << u.name;
        if (!u.authProto.empty())
            c << " " << u.authProto << " \"" << u.authPass << "\"";
        if (!u.privProto.empty())
            c << " " << u.privProto << " \"" << u.privPass << "\"";
        c << "\n";
        // The weakest level the user may come in with follows from the protocols given: with a
        // privacy protocol it is "priv", with authentication alone "auth", with neither "noauth".
        const char* level = u.privProto.empty() ? (u.authProto.empty() ? "noauth" : "auth") : "priv";
        c << (u.rw ? "rwuser " : "rouser ") << u.name << " " << level << "\n";
    }
    if (!cfg.engineId.empty())
        c << "exactEngineID 0x" << cfg.engineId << "\n";
    for (auto& l : cfg.extraLines)
        c << l << "\n";
    dir_.write("snmpd.conf", c.str());
    log_ = dir_.file("snmpd.log");
    // -f keeps the agent in the foreground, so the process started here is the agent itself. -C
    // with -c makes it read this configuration and not the system's, and the persistent folder in
    // the temporary one keeps one test's users and engine state from the next.
    std::vector<std::string> argv = {"/usr/sbin/snmpd",
                                     "-f",
                                     "-Lf",
                                     log_,
                                     "-I",
                                     "-smux",
                                     "-C",
                                     "-c",
                                     dir_.file("snmpd.conf"),
                                     "-M",
                                     "/dev/null",
                                     "-m",
                                     "",
                                     "--persistentDir=" + dir_.path()};
    if (!netns.empty())
        argv.insert(argv.begin(), {"ip", "netns", "exec", netns});
    proc_ = Process(argv);
    // Ready once it answers a request: an SNMPv3 request of a user it does not know, which it
    // answers with a report whatever its communities, views and users. It is sent once the agent
    // has bound its port (said in its log in another namespace), and again until answered: a
    // busy machine may start the agent late, never the test's limit, which only catches an agent
    // that never answers.
    constexpr auto kStartLimit = std::chrono::minutes(5);
    const int port = firstPort(cfg.listen);
    const std::string target = "udp:" + probeAddress(cfg.listen, netns) + ":" + std::to_string(port);
    const bool up =
        waitFor(
            [&] {
                // An agent that has ended counts as true just to break off the wait; the second
                // look at running() after it tells the two outcomes apart.
                if (!proc_.running())
                    return true;
                // /proc/net shows the sockets of the test's own namespace. For an agent in another
                // one, the line it logs is looked for instead.
                if (netns.empty() ? !udpPortBound(port) : readFile(log_).find("NET-SNMP version") == std::string::npos)
                    return false;
                // One request without repeats: waitFor() does the repeating, and between two
                // requests it looks whether the agent still runs.
                std::vector<std::string> probe = {
                    "snmpget", "-M",           "/dev/null", "-m", "",   "-v3", "-u",   "orvprobe",
                    "-l",      "noAuthNoPriv", "-t",        "5",  "-r", "0",   target, "1.3.6.1.2.1.1.3.0"};
                if (!netns.empty())
                    probe.insert(probe.begin(), {"ip", "netns", "exec", netns});
                return run(probe, std::chrono::minutes(1)).err.find("Unknown user name") != std::string::npos;
            },
            kStartLimit) &&
        proc_.running();
    if (!up)
        throw std::runtime_error(std::string("snmpd ") +
                                 (proc_.running()
                                      ? "did not answer a request on " + target + " within 5 minutes of its start: "
                                      : "ended before it answered: ") +
                                 readFile(log_));
}

Snmpd::~Snmpd()
{
    proc_.stop();
}

std::string SimSwitch::dataFile(const std::string& model)
{
    return sourceDir() + "/tests/support/simswitch/data/" + model + ".snmprec";
}

SimSwitch::SimSwitch(const std::string& model, const SimSwitchOptions& options)
{
    const std::string data = sourceDir() + "/tests/support/simswitch/data/" + model;
    std::vector<std::string> argv = {"--data", data + ".snmprec"};
    // The rules are optional for a recorded model: the option is left out when there is no such
    // file beside the data.
    if (fs::exists(data + ".rules"))
        argv.insert(argv.end(), {"--rules", data + ".rules"});
    start(argv, options);
}

SimSwitch::SimSwitch(const AgentData& data, const SimSwitchOptions& options)
{
    dir_.write("agent.snmprec", data.snmprec);
    dir_.write("agent.rules", data.rules);
    start({"--data", dir_.file("agent.snmprec"), "--rules", dir_.file("agent.rules")}, options);
}

// Both constructors end here. `argv` brings the options for the data; the program goes in front
// and the common options behind. The control socket, the request log and the output lie in the
// object's own folder, so several agents can run side by side.
void SimSwitch::start(std::vector<std::string> argv, const SimSwitchOptions& options)
{
    argv.insert(argv.begin(), binaryDir() + "/bin/simswitch");
    argv.insert(argv.end(), {"--listen", options.listen, "--read", options.readCommunity, "--write",
                             options.writeCommunity, "--control", dir_.file("control"), "--log", dir_.file("pdu.log"),
                             "--restart-seconds", std::to_string(options.restartSeconds)});
    proc_ = Process(argv, dir_.file("out.log"));
    // The control socket is made before the data are served, and the agent says where it serves
    // them once its addresses are bound (a busy machine may take its time to get there). Another
    // agent of the test on the same port at another address does not count: the first request
    // would be lost.
    const bool up = waitFor(
                        [&] {
                            return (readFile(dir_.file("out.log")).find(" objects on ") != std::string::npos &&
                                    fs::exists(dir_.file("control"))) ||
                                   !proc_.running();
                        },
                        std::chrono::seconds(120)) &&
                    proc_.running();
    if (!up)
        throw std::runtime_error("simswitch did not start: " + readFile(dir_.file("out.log")));
}

SimSwitch::~SimSwitch()
{
    proc_.stop();
}

// Sends one command over a connection of its own and returns the answer without its final line
// ends. An agent that cannot be reached gives an error text rather than an exception, so that
// callers can simply ask again.
std::string SimSwitch::control(const std::string& command) const
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = dir_.file("control");
    // The address was zeroed and its last byte is left alone, so the path stays terminated
    // whatever its length.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            close(fd);
        return "error: no control socket";
    }
    const std::string line = command + "\n";
    (void)!write(fd, line.data(), line.size());
    std::string answer;
    char buf[256];
    ssize_t n;
    // The agent ends its answer by closing the connection, so everything up to the end of the file
    // belongs to it, however many lines or pieces it comes in.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        answer.append(buf, size_t(n));
    close(fd);
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

// Asks until the agent says "ok". Any other answer, including the text for a failed connection,
// leads to another try after 20 ms; even with a limit of 0 it is asked once.
bool SimSwitch::waitAwake(std::chrono::milliseconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (control("awake") == "ok")
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Reads what the agent has added since the last call and appends it to the lines kept. `logRead_`
// is the place in the file just after the last complete line taken. The reference returned is to
// the object's own list, which grows at the next call of log(), requests() or pdus().
const std::vector<std::string>& SimSwitch::log() const
{
    // The agent writes a line at a time: a line not yet ended is read at the next call.
    std::ifstream f(dir_.file("pdu.log"), std::ios::binary);
    f.seekg(std::streamoff(logRead_));
    std::ostringstream added;
    added << f.rdbuf();
    const std::string text = added.str();
    std::size_t at = 0;
    // With "a\nb\nc" the lines a and b are taken and `at` ends at 4. The unfinished c stays in the
    // file and is read from there next time. Empty lines are passed over but still count towards
    // the place.
    for (std::size_t end = text.find('\n'); end != std::string::npos; at = end + 1, end = text.find('\n', at))
        if (end > at)
            log_.push_back(text.substr(at, end - at));
    logRead_ += at;
    return log_;
}

std::vector<std::string> SimSwitch::requests(const std::string& type, const std::string& oid) const
{
    std::vector<std::string> out;
    for (const std::string& line : log())
        if (line.find("\"type\":\"" + type + "\"") != std::string::npos &&
            line.find("\"oid\":\"" + oid) != std::string::npos)
            out.push_back(line);
    return out;
}

namespace {

// The text of a JSON string of the agent's log that begins at `at` (just after its opening
// quote), its escapes undone; `at` ends after the closing quote.
std::string JsonText(const std::string& line, std::size_t& at)
{
    std::string out;
    while (at < line.size() && line[at] != '"') {
        char c = line[at++];
        if (c == '\\' && at < line.size()) {
            c = line[at++];
            if (c == 'u' && at + 4 <= line.size()) {
                c = char(std::stoi(line.substr(at, 4), nullptr, 16));
                at += 4;
            }
        }
        out += c;
    }
    // Steps over the closing quote. In a line that breaks off inside the string this goes one past
    // the end, which the callers' comparisons with the line's size allow for.
    ++at;
    return out;
}

// The value of `"key":` from `at` on: a string's text or a number's digits; `at` ends after it.
std::string JsonField(const std::string& line, const std::string& key, std::size_t& at)
{
    // The search goes forward from `at`, so keys must be asked for in the order in which they
    // stand in the line. A missing key moves `at` to the end, which is what ends the loop over the
    // varbinds in pdus().
    const std::size_t found = line.find("\"" + key + "\":", at);
    if (found == std::string::npos) {
        at = line.size();
        return {};
    }
    // The 3 stands for the two quotes and the colon around the key: in "oid":"1.3", with the key
    // at 0, the value begins at 6.
    at = found + key.size() + 3;
    if (at < line.size() && line[at] == '"')
        return JsonText(line, ++at);
    const std::size_t end = line.find_first_of(",}]", at);
    std::string number = line.substr(at, end - at);
    at = end;
    return number;
}

} // namespace

// Turns the request lines of the log into structures by walking each line once from left to right:
// request id, type, community, then OID, type and value for each varbind. The order of these calls
// must stay that of the keys in the line.
std::vector<AgentPdu> SimSwitch::pdus() const
{
    std::vector<AgentPdu> out;
    for (const std::string& line : log()) {
        if (line.rfind("{\"time\":", 0) != 0)
            continue; // an answer's line
        AgentPdu pdu;
        std::size_t at = 0;
        pdu.reqid = std::stol(JsonField(line, "reqid", at));
        pdu.type = JsonField(line, "type", at);
        // The value is not used; reading it moves the place past the community, so its text is not
        // searched for the varbinds' keys.
        JsonField(line, "community", at);
        while (at < line.size()) {
            AgentVarbind vb;
            vb.oid = JsonField(line, "oid", at);
            // After the last varbind no OID is found and the place is at the line's end, so the
            // loop stops before an empty varbind is added.
            if (at >= line.size())
                break;
            vb.type = std::stoi(JsonField(line, "type", at));
            vb.value = JsonField(line, "value", at);
            pdu.varbinds.push_back(vb);
        }
        out.push_back(pdu);
    }
    return out;
}

// Counts different request ids rather than log entries: a request sent again under its old id
// counts once, and so does one that names several matching OIDs.
int SimSwitch::requestCount(const std::vector<AgentPdu>& pdus, const std::vector<std::string>& types,
                            const std::string& oid)
{
    std::set<long> ids;
    for (const AgentPdu& pdu : pdus) {
        if (std::find(types.begin(), types.end(), pdu.type) == types.end())
            continue;
        for (const AgentVarbind& vb : pdu.varbinds)
            if (vb.oid == oid || vb.oid.rfind(oid + ".", 0) == 0)
                ids.insert(pdu.reqid);
    }
    return int(ids.size());
}

std::string Snmpd::log() const
{
    return readFile(log_);
}

TwoStarts startTwice(const ModuleInstall& install)
{
    using namespace std::chrono_literals;
    TwoStarts r;
    // Declared before the process, so destroyed after it: the first start is stopped before the
    // folder with its log is removed, also on the early return below.
    TempDir out;
    const std::string log = out.file("first.log");
    Process first = install.start("127.0.0.1", "public", "private", log);
    // Limits that only catch a hang: a sanitizer build's start on a busy machine takes its time.
    r.shown = waitFor([&] { return fileText(log).find("window shown") != std::string::npos; }, 180s);
    r.firstReport = fileText(log);
    // The kernel separates the arguments in this text with null characters, not spaces.
    r.firstCmdline = fileText("/proc/" + std::to_string(first.pid()) + "/cmdline");
    if (!r.shown)
        return r;
    // The second start is run to its end, as it is expected to hand over to the first and exit,
    // while the first goes on running. Whether the handover arrived is read from the first one's
    // log.
    RunResult second = install.run("127.0.0.1", "public", "private", 180s);
    r.secondStatus = second.exitCode;
    r.secondErr = second.err;
    r.raised = waitFor([&] { return fileText(log).find("raised by another start") != std::string::npos; }, 60s);
    r.firstRunning = first.running();
    // Just a first start that still runs is asked to end; otherwise the status in the result keeps
    // its initial value.
    if (r.firstRunning)
        r.terminatedStatus = first.terminate(30s);
    return r;
}

RunResult snmpTool(const std::string& tool, const std::vector<std::string>& args, std::chrono::milliseconds timeout)
{
    // The arguments' own -t and -r come later and win.
    std::vector<std::string> argv = {tool, "-M", "/dev/null", "-m", "", "-On", "-Le", "-t", "5", "-r", "11"};
    // With the defaults above, an agent that stays silent costs one request and 11 repeats of 5 s
    // each, 60 s in all, before the tool gives up, unless `timeout` ends it sooner.
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, timeout);
}

// Returns the bare value: line ends are cut, and one pair of quotes around it is taken off, so
// "\"abc\"\n" gives abc. The exit code is not passed on; a test that must tell a failed request
// from an empty value should use snmpTool().
std::string snmpGetValue(const std::string& oid, const std::string& agent, const std::string& community)
{
    RunResult r = snmpTool("snmpget", {"-v1", "-c", community, "-Oqv", agent, oid});
    std::string out = r.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"')
        out = out.substr(1, out.size() - 2);
    return out;
}

SnmpSim::SnmpSim(const std::string& dataDir, const std::string& endpoint, const std::string& netns)
{
    // snmpsimd refuses to run as root: it drops to nobody, so its data and cache must be
    // reachable by that user. The data files are copied into a folder of the simulator's own.
    fs::permissions(dir_.path(), fs::perms::all);
    fs::create_directories(dir_.file("data"));
    for (const auto& entry : fs::directory_iterator(dataDir))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), dir_.file("data/" + entry.path().filename().string()));
    fs::create_directories(dir_.file("cache"));
    fs::permissions(dir_.file("cache"), fs::perms::all);
    std::vector<std::string> argv = {"snmpsimd", "--data-dir=" + dir_.file("data"),
                                     "--agent-udpv4-endpoint=" + endpoint, "--cache-dir=" + dir_.file("cache"),
                                     "--logging-method=stderr"};
    // Just root can change to another user, so these options are left out for an ordinary one, who
    // then runs the simulator under their own name.
    if (::geteuid() == 0) {
        argv.push_back("--process-user=nobody");
        argv.push_back("--process-group=nogroup");
    }
    if (!netns.empty())
        argv.insert(argv.begin(), {"ip", "netns", "exec", netns});
    proc_ = Process(argv, dir_.file("out.log"));
    // Ready once it answers for the first data file's community.
    std::string community;
    // The simulator takes a data file's name as the community it answers for: "public.snmprec" is
    // asked for with "public". The folder's order is not defined, but any one of the files serves
    // for this check.
    for (const auto& entry : fs::directory_iterator(dir_.file("data")))
        if (entry.path().extension() == ".snmprec") {
            community = entry.path().stem().string();
            break;
        }
    auto colon = endpoint.rfind(':');
    std::string host = endpoint.substr(0, colon);
    const std::string port = endpoint.substr(colon + 1);
    if (host == "0.0.0.0")
        host = "127.0.0.1";
    // Python's start and the indexing of the data files take their time on a busy machine: the
    // limit only catches a simulator that never answers.
    constexpr auto kStartLimit = std::chrono::minutes(5);
    bool up = waitFor(
                  [&] {
                      // As with snmpd, an ended simulator breaks off the wait, and running() is
                      // looked at once more to tell the cases apart.
                      if (!proc_.running())
                          return true;
                      std::vector<std::string> check = {"snmpgetnext", "-M",  "/dev/null", "-m", "",
                                                        "-On",         "-Le", "-v2c",      "-c", community,
                                                        "-t",          "1",   "-r",        "0",  host + ":" + port,
                                                        "1.3.6"};
                      if (!netns.empty())
                          check.insert(check.begin(), {"ip", "netns", "exec", netns});
                      return run(check, std::chrono::seconds(3)).exitCode == 0;
                  },
                  kStartLimit) &&
              proc_.running();
    if (!up)
        throw std::runtime_error(std::string("snmpsimd ") +
                                 (proc_.running() ? "did not answer a GetNext within 5 minutes of its start: "
                                                  : "ended before it answered: ") +
                                 readFile(dir_.file("out.log")));
}

SnmpSim::~SnmpSim()
{
    proc_.stop();
}

// These texts are also what BadFile compares its kind with, so a change to one must be made in
// both places. A kind that BadFile does not know makes nothing, and its constructor throws.
std::vector<std::string> badFileKinds()
{
    return {"a link to a root-only file", "a pipe", "/dev/zero", "a 100 MB line"};
}

// Puts something at `path` that a careless reader would stumble over, in place of what was there.
// `target_` is filled in just when the path becomes a link, and untouched() uses that to decide
// what to check.
BadFile::BadFile(std::string kind, std::string path) : kind_(std::move(kind)), path_(std::move(path))
{
    fs::remove(path_);
    fs::create_directories(fs::path(path_).parent_path());
    bool made = false;
    if (kind_ == "a link to a root-only file") {
        // The target lies in a folder of its own beside the file, where no reader of the file's
        // folder looks.
        const fs::path at(path_);
        fs::create_directories(at.parent_path() / ".root-only");
        target_ = (at.parent_path() / ".root-only" / at.filename()).string();
        // Mode 0600 limits the file to the user who makes it, so it is root's alone when the test
        // runs as root. Its known content lets untouched() notice a write through the link.
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        made = fd >= 0 && ::write(fd, kBadFileSecret, std::strlen(kBadFileSecret)) > 0;
        if (fd >= 0)
            ::close(fd);
        made = made && ::symlink(target_.c_str(), path_.c_str()) == 0;
    } else if (kind_ == "a pipe") {
        made = ::mkfifo(path_.c_str(), 0666) == 0;
    } else if (kind_ == "/dev/zero") {
        // Device 1, 5 is /dev/zero on Linux. Making a device node needs a privilege the test may
        // not have, so a link to the real device takes its place when that fails.
        made = ::mknod(path_.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
        if (!made) {
            target_ = "/dev/zero";
            made = ::symlink(target_.c_str(), path_.c_str()) == 0;
        }
    } else if (kind_ == "a 100 MB line") {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Setting the size makes a file of 100 x 2^20 = 104857600 bytes with hardly any disk space
        // used. The unwritten part reads as null bytes, with no line end among them, so the whole
        // file is a single line beginning with x.
        made = fd >= 0 && ::ftruncate(fd, off_t(100) << 20) == 0 && ::pwrite(fd, "x", 1, 0) == 1;
        if (fd >= 0)
            ::close(fd);
    }
    if (!made)
        throw std::runtime_error("cannot make " + describe() + ": " + std::strerror(errno));
}

// True while the path still is what the constructor made, so a program that replaced, removed or
// wrote over it is noticed. lstat() looks at the path itself; stat() would follow a link and
// describe its target.
bool BadFile::untouched() const
{
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0)
        return false;
    if (!target_.empty()) {
        std::vector<char> buf(4096);
        const ssize_t n = ::readlink(path_.c_str(), buf.data(), buf.size());
        if (!S_ISLNK(st.st_mode) || n < 0 || std::string(buf.data(), size_t(n)) != target_)
            return false;
        // The device's content is endless and is not read; for the root-only file the secret must
        // still be there unchanged.
        return target_ == "/dev/zero" || fileText(target_) == kBadFileSecret;
    }
    if (kind_ == "a pipe")
        return S_ISFIFO(st.st_mode);
    if (kind_ == "/dev/zero")
        return S_ISCHR(st.st_mode);
    return S_ISREG(st.st_mode) && st.st_size == off_t(100) << 20;
}

std::string fileText(const std::string& path)
{
    return readFile(path);
}

void writeArgumentRecorder(const std::string& path)
{
    // The script made here writes its arguments, one to a line, to a file beside itself. It writes
    // them aside and renames the file at the end, so a reader finds either nothing or the whole
    // list. A record left by an earlier start is removed first, or it would be taken for the next
    // one.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path + ".args");
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                           "mv \"$0.args.tmp\" \"$0.args\"\n";
    ::chmod(path.c_str(), 0755);
}

namespace {

// The lines of the file a stand-in program writes whole (aside, then renamed) once it is there
// (waits up to `timeout`), or a line naming the wait that ran out; the file is taken, so that its
// next start is seen.
std::vector<std::string> takeRecord(const std::string& file, std::chrono::milliseconds timeout)
{
    if (!waitFor([&] { return ::access(file.c_str(), F_OK) == 0; }, timeout))
        return {"(not started: the wait of " + std::to_string(timeout.count()) + " ms for " + file + " ran out)"};
    std::vector<std::string> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::filesystem::remove(file);
    return lines;
}

} // namespace

std::vector<std::string> recordedArguments(const std::string& path, std::chrono::milliseconds timeout)
{
    return takeRecord(path + ".args", timeout);
}

void writeDescriptorLister(const std::string& path)
{
    // ls runs below the script and lists the script's descriptors, which are those the program was
    // started with and the script file the shell reads (left out by the reader). The script itself
    // redirects nothing while ls runs: a shell that sets up a pipe or a redirection holds the pipe's
    // ends, the file and the stream it saved meanwhile, and ls could list them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path + ".fds");
    // In the inner shell $PPID is the script, so the script's descriptors are listed and not those
    // of ls. sed keeps the end of each line, such as "3 -> /dev/null", and drops the line with the
    // total. The final rename shows a reader the finished list.
    std::ofstream(path) << "#!/bin/sh\nsh -c 'ls -l /proc/$PPID/fd > \"$1\"' sh \"$0.fds.ls\"\n"
                           "sed -n 's/.* \\([0-9][0-9]*\\) -> /\\1 -> /p' \"$0.fds.ls\" > \"$0.fds.tmp\"\n"
                           "rm -f \"$0.fds.ls\"\nmv \"$0.fds.tmp\" \"$0.fds\"\n";
    ::chmod(path.c_str(), 0755);
}

std::vector<std::string> listedDescriptors(const std::string& path, std::chrono::milliseconds timeout)
{
    std::vector<std::string> lines = takeRecord(path + ".fds", timeout);
    std::error_code ec;
    // The links under /proc show the resolved path, so the script's own path is resolved as well
    // before the lines that end in it are left out.
    const std::string script = std::filesystem::canonical(path, ec).string();
    std::erase_if(lines, [&](const std::string& line) {
        return line.size() >= script.size() && line.compare(line.size() - script.size(), script.size(), script) == 0;
    });
    return lines;
}

// "3 -> /dev/null" gives "3": the text before the first space.
std::vector<std::string> descriptorNumbers(const std::vector<std::string>& lines)
{
    std::vector<std::string> numbers;
    for (const std::string& line : lines)
        numbers.push_back(line.substr(0, line.find(' ')));
    return numbers;
}

// Opens descriptors without the close-on-exec mark, so a program started while this object lives
// inherits them unless someone closes them. A test can then see what such a program passes on.
InheritableDescriptors::InheritableDescriptors()
{
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (udp >= 0 && ::bind(udp, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0)
        fds_.push_back(udp);
    int p[2];
    if (::pipe(p) == 0)
        fds_.insert(fds_.end(), {p[0], p[1]});
    for (int i = 0; i < 2; ++i)
        if (const int fd = ::open("/dev/null", O_RDWR); fd >= 0)
            fds_.push_back(fd);
    // One socket, two pipe ends and two descriptors on /dev/null make five; with fewer, a test
    // would check less than it claims to.
    if (fds_.size() != 5)
        throw std::runtime_error("cannot open the inheritable descriptors");
}

InheritableDescriptors::~InheritableDescriptors()
{
    for (int fd : fds_)
        ::close(fd);
}

// Changes the environment of the test process itself, so programs started afterwards by run() or
// Process inherit it. Make this object before starting them.
ProgramFolders::ProgramFolders()
{
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    setenv("ORV_USER_DIR", dir_.file("user").c_str(), 1);
    setenv("ORV_START_REPORT", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::vector<std::string> ProgramFolders::leftBehind(int pid) const
{
    const std::string temp = ".tmp" + std::to_string(pid);
    const std::string registration = "win-" + std::to_string(pid) + "-";
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        const size_t at = name.find(temp);
        // The number must end there or be followed by a dot: for process 123, "a.tmp123" and
        // "a.tmp123.x" count, while "a.tmp1234" belongs to another process. The dash after the
        // number in the registration does the same for the window files.
        const bool halfWritten =
            at != std::string::npos && (at + temp.size() == name.size() || name[at + temp.size()] == '.');
        if (halfWritten || name.rfind(registration, 0) == 0)
            left.push_back(entry.path().string());
    }
    return left;
}

// Builds a small installation in a temporary folder: the folders, the programs that were built,
// and the store that install/registry.sh writes with the registry tool. The programs must be
// copied before the script runs, as it starts the tool.
ModuleInstall::ModuleInstall()
{
    const std::string root = dir_.path();
    for (const char* d :
         {"bin", "bin/MIBs", "bin/Icons", "conf/traps", "conf/Resources", "conf/MBF", "var/log", "db/SMIDB", "etc"})
        fs::create_directories(root + "/" + d);
    // The programs of the module registry that are built, Brantel (which the modules start), and
    // the registry tool the installation step writes the machine store with.
    std::vector<std::string> programs = {"orvreg", "Brantel"};
    std::istringstream modules(readFile(sourceDir() + "/install/modules.txt"));
    for (std::string line; std::getline(modules, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first two fields of a line such as "OID|program|..." are read; the OID is passed
        // over to get at the program's name.
        std::istringstream fields(line);
        std::string oid, program;
        std::getline(fields, oid, '|');
        std::getline(fields, program, '|');
        programs.push_back(program);
    }
    for (const std::string& p : programs) {
        const std::string built = binaryDir() + "/bin/" + p;
        // A program that was not built is left out without an error, so a partial build can still
        // run the tests that do not need it.
        if (fs::exists(built))
            fs::copy_file(built, root + "/bin/" + p, fs::copy_options::overwrite_existing);
    }
    // It starts the registry tool some forty times: minutes on a busy machine.
    RunResult r = orvtest::run({sourceDir() + "/install/registry.sh", root}, std::chrono::minutes(10));
    if (r.exitCode != 0)
        throw std::runtime_error("install/registry.sh failed: " +
                                 (r.exitCode == -1 ? std::string("it did not end within 10 minutes ") : std::string()) +
                                 r.err);
}

// Asks the installation's own registry tool which program is registered for an object id. The
// result is empty when the tool fails, which the callers take as no module for this agent.
std::string ModuleInstall::exePathFor(const std::string& sysObjectId) const
{
    RunResult r = orvtest::run({"/usr/bin/env", "ORV_ROOT=" + root(), root() + "/bin/orvreg", "get",
                                "\\SOFTWARE\\Corvane\\Modules\\ExePath", sysObjectId});
    std::string path = r.exitCode == 0 ? r.out : std::string();
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    return path;
}

std::string ModuleInstall::sysObjectIdOf(const std::string& address, const std::string& readCommunity)
{
    RunResult r = snmpTool("snmpget", {"-v1", "-c", readCommunity, "-Oqvn", address, "1.3.6.1.2.1.1.2.0"});
    std::string oid = r.exitCode == 0 ? std::string(plat::trimmedRight(r.out, "\n\r ")) : std::string();
    if (!oid.empty() && oid[0] == '.')
        oid.erase(0, 1);
    return oid;
}

// Puts together the command line for a module: the agent's object id leads to the program, and
// address, name and communities follow as its options. It needs a running agent, since it asks one
// each time. An empty list means no program was found, which start() turns into an exception and
// run() into an error text in its result.
std::vector<std::string> ModuleInstall::commandFor(const std::string& address, const std::string& readCommunity,
                                                   const std::string& writeCommunity, const std::string& name) const
{
    const std::string exe = exePathFor(sysObjectIdOf(address, readCommunity));
    if (exe.empty())
        return {};
    std::vector<std::string> argv = {"/usr/bin/env", "ORV_ROOT=" + root(), exe, "/I" + address};
    if (!name.empty())
        argv.push_back("/N" + name);
    argv.push_back("/R" + readCommunity);
    argv.push_back("/W" + writeCommunity);
    return argv;
}

Process ModuleInstall::start(const std::string& address, const std::string& readCommunity,
                             const std::string& writeCommunity, const std::string& logFile) const
{
    const auto argv = commandFor(address, readCommunity, writeCommunity);
    if (argv.empty())
        throw std::runtime_error("no module is registered for the agent at " + address);
    return Process(argv, logFile);
}

RunResult ModuleInstall::run(const std::string& address, const std::string& readCommunity,
                             const std::string& writeCommunity, std::chrono::milliseconds timeout) const
{
    const auto argv = commandFor(address, readCommunity, writeCommunity);
    if (argv.empty()) {
        RunResult r;
        r.err = "no module is registered for the agent at " + address;
        return r;
    }
    return orvtest::run(argv, timeout);
}

SmtpServer::SmtpServer(int port, const SmtpOptions& options)
{
    // A tiny handler that stores every message as a file; aiosmtpd does the protocol.
    dir_.write("mailsink.py",
               "import sys, os, asyncio, itertools, ssl, logging\n"
               "logging.basicConfig(level=logging.DEBUG, format='%(message)s')\n"
               // The log has the commands; a message's lines are in its file. Logged line by line
               // (even a record dropped costs its making), a backlog of a million lines cost the
               // server more than taking them.
               "import aiosmtpd.smtp\n"
               "class CommandLog:\n"
               "    def __init__(self, log): self.log = log\n"
               "    def debug(self, msg, *args, **kw):\n"
               "        if not msg.startswith('DATA readline'): self.log.debug(msg, *args, **kw)\n"
               "    def __getattr__(self, name): return getattr(self.log, name)\n"
               "aiosmtpd.smtp.log = CommandLog(aiosmtpd.smtp.log)\n"
               "from aiosmtpd.controller import Controller\n"
               "from aiosmtpd.smtp import AuthResult, LoginPassword\n"
               "out = sys.argv[2]\n"
               "login, password, cert = sys.argv[3], sys.argv[4], sys.argv[5]\n"
               "n = itertools.count()\n"
               "ends, e = out + '-ends', itertools.count()\n"
               "class H:\n"
               "    async def handle_DATA(self, server, session, envelope):\n"
               "        k = next(e)\n"
               "        open(os.path.join(ends, '%05d' % k), 'w').close()\n"
               "        if float(sys.argv[11]) > 0 and k >= int(sys.argv[14]):\n"
               "            await asyncio.sleep(float(sys.argv[11]))\n"
               "            if server.transport is None or server.transport.is_closing():\n"
               "                return '421 4.4.2 Client gone'\n"
               "        while sys.argv[15] == 'hold' and not os.path.exists(out + '-released'):\n"
               "            await asyncio.sleep(0.02)\n"
               "        if sys.argv[15] == 'hold' and (server.transport is None or server.transport.is_closing()):\n"
               "            return '421 4.4.2 Client gone'\n"
               "        if int(sys.argv[10]) > 0 and len(envelope.original_content) > int(sys.argv[10]):\n"
               "            return '552 5.3.4 Message too big for system'\n"
               "        if sys.argv[13] == 'drop':\n"
               "            server.transport.abort()\n"
               "            await asyncio.sleep(3600)\n"
               "        if int(sys.argv[12]) > 0 and len(os.listdir(out)) >= int(sys.argv[12]):\n"
               "            return '552 5.2.2 Mailbox full'\n"
               "        p = os.path.join(out, '%05d.eml' % next(n))\n"
               "        with open(p + '.tmp', 'wb') as f:\n"
               "            f.write(b'X-Mail-From: ' + envelope.mail_from.encode() + b'\\r\\n')\n"
               "            f.write(b'X-Rcpt-To: ' + ','.join(envelope.rcpt_tos).encode() + b'\\r\\n')\n"
               "            f.write(envelope.original_content)\n"
               "        os.rename(p + '.tmp', p)\n"
               "        return '250 OK'\n"
               "def auth(server, session, envelope, mechanism, data):\n"
               "    ok = isinstance(data, LoginPassword) and data.login.decode() == login and "
               "data.password.decode() == password\n"
               "    return AuthResult(success=ok)\n"
               "kw = {}\n"
               "if int(sys.argv[9]) >= 0:\n"
               "    kw.update(data_size_limit=int(sys.argv[9]))\n"
               "if login:\n"
               "    kw.update(authenticator=auth, auth_require_tls=False, auth_required=True)\n"
               "if cert:\n"
               "    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)\n"
               "    ctx.load_cert_chain(cert + '/cert.pem', cert + '/key.pem')\n"
               "    kw.update(tls_context=ctx)\n"
               "from aiosmtpd.smtp import SMTP\n"
               "class Refusing(SMTP):\n"
               "    async def smtp_STARTTLS(self, arg):\n"
               "        await self.push('454 4.7.0 TLS not available due to temporary reason')\n"
               "quits, q = out + '-quits', itertools.count()\n"
               "class Holding(SMTP):\n"
               "    async def smtp_QUIT(self, arg):\n"
               "        open(os.path.join(quits, '%05d' % next(q)), 'w').close()\n"
               "        await asyncio.sleep(float(sys.argv[8]))\n"
               "        await super().smtp_QUIT(arg)\n"
               "class C(Controller):\n"
               "    def factory(self):\n"
               "        cls = Refusing if sys.argv[6] == 'refuse' else Holding if float(sys.argv[8]) > 0 "
               "else SMTP\n"
               "        return cls(self.handler, **self.SMTP_kwargs)\n"
               "c = C(H(), hostname=sys.argv[7], port=int(sys.argv[1]), **kw)\n"
               "c.start()\n"
               "import signal\n"
               "signal.sigwait({signal.SIGTERM, signal.SIGINT})\n"
               "c.stop()\n");
    // A server that greets and answers EHLO at once, then answers every other command one byte
    // every 2 s without ever ending the reply ("trickle"), or not at all ("silent").
    dir_.write("trickle.py", "import socket, sys, threading, time\n"
                             "s = socket.socket()\n"
                             "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                             "s.bind(('127.0.0.1', int(sys.argv[1])))\n"
                             "s.listen()\n"
                             "def serve(c):\n"
                             "    try:\n"
                             "        f = c.makefile('rb')\n"
                             "        c.sendall(b'220 trickle\\r\\n')\n"
                             "        for line in f:\n"
                             "            print(line.decode(errors='replace').rstrip(), flush=True)\n"
                             "            if line.upper().startswith((b'EHLO', b'HELO')):\n"
                             "                c.sendall(b'250 trickle\\r\\n')\n"
                             "                continue\n"
                             "            while sys.argv[2] == 'trickle':\n"
                             "                c.sendall(b'2')\n"
                             "                time.sleep(2)\n"
                             "    except OSError:\n"
                             "        pass\n"
                             "while True:\n"
                             "    c, _ = s.accept()\n"
                             "    threading.Thread(target=serve, args=(c,), daemon=True).start()\n");
    // The script takes the first folder as an argument and forms the names of the others by adding
    // "-quits" and "-ends" to it. It makes none of them itself, so they must exist before it
    // starts.
    fs::create_directories(dir_.file("mail"));
    fs::create_directories(dir_.file("mail-quits"));
    fs::create_directories(dir_.file("mail-ends"));
    if (options.trickle || options.silent) {
        proc_ = Process(
            {"/usr/bin/python3", dir_.file("trickle.py"), std::to_string(port), options.silent ? "silent" : "trickle"},
            dir_.file("smtp.log"));
        // Ready once the port listens. A process that has ended also breaks off the wait, and the
        // second look at running() then reports it; the log carries Python's message.
        if (!waitFor([&] { return tcpPortListening(port) || !proc_.running(); }, std::chrono::seconds(60)) ||
            !proc_.running())
            throw std::runtime_error("SMTP server did not start: " + readFile(dir_.file("smtp.log")));
        return;
    }
    std::string certDir;
    // The certificate is needed for the refusing server too: it has to offer STARTTLS before it
    // can turn it down, and the offer depends on the TLS context. Without either option the
    // folder's name stays empty, and the script sets up no TLS.
    if (options.starttls || options.refuseStarttls) {
        certDir = dir_.file("tls");
        fs::create_directories(certDir);
        auto r = run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-days",
                      "2", "-keyout", certDir + "/key.pem", "-out", certDir + "/cert.pem"});
        if (r.exitCode != 0)
            throw std::runtime_error("openssl req failed: " + r.err);
    }
    // The script reads these by position: the port is sys.argv[1] and the last text sys.argv[15].
    // A new option belongs at the end, or the numbers in the script must change with it.
    proc_ = Process({"/usr/bin/python3", dir_.file("mailsink.py"), std::to_string(port), dir_.file("mail"),
                     options.login, options.password, certDir, options.refuseStarttls ? "refuse" : "serve",
                     options.address, std::to_string(options.holdQuitSeconds), std::to_string(options.sizeLimit),
                     std::to_string(options.hiddenSizeLimit), std::to_string(options.holdEndSeconds),
                     std::to_string(options.takeMessages), options.dropAtEnd ? "drop" : "answer",
                     std::to_string(options.holdEndAfter), options.holdEnds ? "hold" : "answer"},
                    dir_.file("smtp.log"));
    if (!waitFor([&] { return tcpPortListening(port) || !proc_.running(); }, std::chrono::seconds(60)) ||
        !proc_.running())
        throw std::runtime_error("SMTP server did not start: " + readFile(dir_.file("smtp.log")));
}

SmtpServer::~SmtpServer()
{
    stop();
}

void SmtpServer::stop()
{
    resume();
    proc_.stop();
}

// Stops the server's process alone and returns once its threads have stopped, so it answers
// nothing more until resume(). running() is asked first, as an ended server could not be stopped.
void SmtpServer::pause()
{
    if (proc_.running()) {
        ::kill(proc_.pid(), SIGSTOP);
        waitStopped(proc_.pid(), false);
    }
}

void SmtpServer::resume()
{
    if (proc_.pid() > 0)
        ::kill(proc_.pid(), SIGCONT);
}

std::string SmtpServer::log() const
{
    return readFile(dir_.file("smtp.log"));
}

// The script leaves one empty file for each event, so the number of files is the number of events
// so far. A folder that is missing counts as 0.
static std::size_t filesIn(const std::string& folder)
{
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

std::size_t SmtpServer::quits() const
{
    return filesIn(dir_.file("mail-quits"));
}

std::size_t SmtpServer::ends() const
{
    return filesIn(dir_.file("mail-ends"));
}

// The script's held messages look for this file every 0.02 s. It stays there, so messages that
// come later are not held either.
void SmtpServer::release()
{
    std::ofstream(dir_.file("mail-released")).flush();
}

std::size_t SmtpServer::messageCount() const
{
    std::size_t n = 0;
    // A message being written ends in ".eml.tmp", whose extension is ".tmp"; it counts once it has
    // been renamed, and so is complete.
    for (auto& e : fs::directory_iterator(dir_.file("mail")))
        n += e.path().extension() == ".eml";
    return n;
}

std::vector<std::string> SmtpServer::messages() const
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_.file("mail")))
        if (e.path().extension() == ".eml")
            names.push_back(e.path().string());
    // The files are numbered with leading zeros, so the order of the names is the order in which
    // the messages were stored: 00002 comes before 00010. Each text begins with the two lines the
    // script adds for the envelope's sender and recipients.
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    for (auto& n : names)
        out.push_back(readFile(n));
    return out;
}

// For steps the network cannot do without: a failure throws with the command and its error text.
// The clean-up calls run() directly instead, since it may find things already gone and must not
// throw from a destructor.
static void mustRun(const std::vector<std::string>& argv)
{
    auto r = run(argv);
    if (r.exitCode != 0) {
        std::string cmd;
        for (auto& a : argv)
            cmd += a + " ";
        throw std::runtime_error("command failed: " + cmd + ": " + r.err);
    }
}

TestNetwork::TestNetwork(const std::string& subnet) : subnet_(subnet)
{
    // The bridge and its address are made in the namespace the test is in. Outside a private one
    // they would be added to the machine's own network.
    if (std::getenv("ORV_IN_NETNS") == nullptr)
        throw std::runtime_error("TestNetwork needs the test to run under netns-run");
    // The process number keeps the namespaces of tests that run at the same time apart: host 5 of
    // process 4711 is "orv4711h5".
    prefix_ = "orv" + std::to_string(::getpid()) + "h";
    mustRun({"ip", "link", "add", "orvbr0", "type", "bridge"});
    // The test itself is host 1 of the subnet, reachable by the hosts over the bridge, so
    // addHost() should be given other numbers.
    mustRun({"ip", "addr", "add", address(1) + "/24", "brd", broadcast(), "dev", "orvbr0"});
    mustRun({"ip", "link", "set", "orvbr0", "up"});
}

TestNetwork::~TestNetwork()
{
    // A leg goes with its peer: the pair does not outlive the network even where a process that
    // still runs in a host's namespace keeps that namespace.
    for (auto& l : legs_)
        run({"ip", "link", "delete", l});
    for (auto& h : hosts_)
        run({"ip", "netns", "delete", h});
    run({"ip", "link", "delete", "orvbr0"});
}

// Makes a namespace that acts as a separate machine on the bridge: a pair of linked interfaces is
// made, one end joins the bridge and the other is the host's eth0. Returns the namespace's name,
// which wrap() and the servers take. Host numbers must differ within one network, as name,
// interface and address come from them.
std::string TestNetwork::addHost(int n, const TestHostOptions& options)
{
    std::string ns = prefix_ + std::to_string(n);
    std::string leg = "orvv" + std::to_string(n);
    // A name of this process's id may be left by an earlier test of the same id that was killed:
    // its namespace, kept by the name, still holds that test's eth0.
    run({"ip", "netns", "delete", ns});
    mustRun({"ip", "netns", "add", ns});
    // Noted as soon as it exists, and likewise the leg below, so the destructor can remove them
    // even when a later step throws.
    hosts_.push_back(ns);
    // The far end is made directly inside the namespace, so its name eth0 cannot collide with an
    // interface of the test's own namespace.
    mustRun({"ip", "link", "add", leg, "type", "veth", "peer", "name", "eth0", "netns", ns});
    legs_.push_back(leg);
    mustRun({"ip", "link", "set", leg, "master", "orvbr0"});
    mustRun({"ip", "link", "set", leg, "up"});
    mustRun({"ip", "netns", "exec", ns, "ip", "addr", "add", address(n) + "/24", "brd", broadcast(), "dev", "eth0"});
    mustRun({"ip", "netns", "exec", ns, "ip", "link", "set", "eth0", "up"});
    mustRun({"ip", "netns", "exec", ns, "ip", "link", "set", "lo", "up"});
    if (options.noLoopbackAddress)
        mustRun({"ip", "netns", "exec", ns, "ip", "addr", "del", "127.0.0.1/8", "dev", "lo"});
    // Linux leaves pings to a broadcast address unanswered unless this setting is turned off, and
    // it holds for this namespace alone.
    if (options.answerBroadcastEcho)
        mustRun({"ip", "netns", "exec", ns, "sysctl", "-qw", "net.ipv4.icmp_echo_ignore_broadcasts=0"});
    return ns;
}

// `ip netns exec` enters the namespace and then becomes the command, so a Process started with the
// result holds the command's own process number.
std::vector<std::string> TestNetwork::wrap(const std::string& ns, std::vector<std::string> argv) const
{
    argv.insert(argv.begin(), {"ip", "netns", "exec", ns});
    return argv;
}

} // namespace orvtest
