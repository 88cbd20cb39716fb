/*
 * Starts other programs, either detached with only a process id handed back, or run to their end
 * with output and exit code collected. A program name first goes through mapProgram, which makes a
 * path of this system out of it, and a few names turn into configured commands, whose templates
 * come from the registry. Detached starts meet in startMapped, which checks that the program can
 * be found and hands it to spawnDetached, where two forks and a pipe bring back the id or the
 * reason of failure. Failure is -1 throughout, and the detached starts also fill an error string
 * if they were given one.
 */
#include "plat/Process.h"

#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/Text.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <linux/close_range.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat {

namespace {

QStringList toQt(const std::vector<std::string>& args)
{
    QStringList out;
    for (const auto& a : args)
        out << QString::fromLocal8Bit(a.data(), static_cast<qsizetype>(a.size()));
    return out;
}

QString q(const std::string& s)
{
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

std::string baseName(const std::string& path)
{
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

struct CommandInfo {
    const char* valueName;
    const char* fallback;
};

// commandLine indexes this table with the value of the Command enumerator, so the entries must
// stand in the enumerators' order. A template without %1, as the last one, gets its argument
// appended.
constexpr CommandInfo kCommandInfo[] = {
    {"Opener", "xdg-open %1"},           {"Browser", "xdg-open %1"},
    {"TextEditor", "xdg-open %1"},       {"Telnet", "x-terminal-emulator -e telnet %1"},
    {"Terminal", "x-terminal-emulator"},
};

constexpr const char* kCommandsKey = "\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands";

// Other programs start with this process's environment as the user gave it.
void useUsersEnvironment(QProcess& proc)
{
    if (!choseOwnEventDispatcher())
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_NO_GLIB"));
    proc.setProcessEnvironment(env);
}

// In a started program's process, after fork and before exec (async-signal-safe calls only): every
// descriptor above the standard streams closes at exec, whoever opened it (a library's socket, a
// plugin's file), so the program holds its standard streams only; signals blocked here are not
// blocked there, and SIGPIPE, which Qt ignores in this process, ends it as usual (as QProcess has it).
void closeAllButStandardStreams()
{
    ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Handlers fall back to the default at exec, but an ignored signal stays ignored and a blocked
    // one stays blocked, hence both resets.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);
}

// What a detached start tells its starter: the started program's id, or why it did not start.
struct StartReport {
    int kind; // kStarted or kFailed
    // The process id with kStarted, an errno value with kFailed.
    int value;
};
constexpr int kStarted = 1;
constexpr int kFailed = 2;

void report(int fd, int kind, int value)
{
    // Two processes write to the same pipe. A report is far smaller than PIPE_BUF, so each write
    // arrives whole and the two cannot mix.
    const StartReport r{kind, value};
    [[maybe_unused]] const ssize_t n = ::write(fd, &r, sizeof r);
}

// Starts `path` detached, as a grandchild in a session of its own (the system reaps it), with this
// process's environment as the user gave it and none of its descriptors but the standard streams.
// Returns its process id, or -1 with `why` set.
long spawnDetached(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                   std::string& why)
{
    // Everything that allocates is built before the fork: if another thread held the allocator's
    // lock at that moment, the child would wait for it forever.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!choseOwnEventDispatcher() || std::strncmp(*e, "QT_NO_GLIB=", 11) != 0)
            env.emplace_back(*e);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Pointers are taken once env is complete. A later push_back could move the strings and leave
    // them dangling.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* dir = workDir.empty() ? nullptr : workDir.c_str();

    int reports[2];
    // Close-on-exec makes the pipe tell of success: a working execve closes the last write end,
    // and the reader sees end of file.
    if (::pipe2(reports, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    // The middle process forks again and exits at once, so the program is orphaned and adopted by
    // the system. This process has just the short-lived middle one to reap.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(reports[0]);
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0) {
            // This marks descriptors for closing at exec and does not close them yet, so the pipe
            // still works for the failure reports below.
            closeAllButStandardStreams();
            if (dir && ::chdir(dir) != 0) {
                report(reports[1], kFailed, errno);
                ::_exit(127);
            }
            ::execve(argv[0], argv.data(), envp.data());
            report(reports[1], kFailed, errno);
            ::_exit(127);
        }
        report(reports[1], child > 0 ? kStarted : kFailed, child > 0 ? child : errno);
        ::_exit(0);
    }
    ::close(reports[1]);
    if (middle < 0) {
        why = std::strerror(errno);
        ::close(reports[0]);
        return -1;
    }
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {}
    long pid = -1;
    int failure = 0;
    StartReport r{};
    // Reads until end of file, which comes once the middle process has exited and the grandchild
    // has either started the program or ended. The two reports may come in either order: kStarted
    // with 4321 and kFailed with ENOENT count as a failure both ways, since pid and failure are
    // kept apart.
    for (;;) {
        const ssize_t n = ::read(reports[0], &r, sizeof r);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof r))
            break;
        if (r.kind == kStarted)
            pid = r.value;
        else
            failure = r.value;
    }
    ::close(reports[0]);
    if (failure != 0 || pid < 0) {
        // ECHILD stands in when no report came at all, as when the middle process was killed.
        why = std::strerror(failure != 0 ? failure : ECHILD);
        return -1;
    }
    return pid;
}

long startMapped(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                 std::string* error, const std::string& program);

} // namespace

// Cuts trailing blanks and an ".exe" in any case, so "Tool.EXE " becomes "Tool". A name with a
// slash or drive is resolved as a path. A bare name is taken from the bin folder if it is there,
// and otherwise returned bare, for the caller to search in PATH.
std::string mapProgram(std::string_view program)
{
    std::string p(trimmedRight(toSlashes(program), " \t"));
    if (p.size() > 4 && ::strcasecmp(p.c_str() + p.size() - 4, ".exe") == 0)
        p.resize(p.size() - 4);
    if (p.empty())
        return p;
    bool hasDrive = p.size() >= 2 && p[1] == ':';
    if (p.find('/') != std::string::npos || hasDrive)
        return resolvePath(p);
    std::string inBin = resolvePath(p, binDir());
    if (fileExists(inBin))
        return inBin;
    return p;
}

long startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                  std::string* error)
{
    std::string path = mapProgram(program);
    // Programs of the original platform that have a configured replacement here.
    std::string name = baseName(path);
    std::string arg = args.empty() ? std::string() : args.front();
    if (::strcasecmp(name.c_str(), "iexplore") == 0)
        return startCommand(Command::Browser, arg, error);
    if (::strcasecmp(name.c_str(), "notepad") == 0)
        return startCommand(Command::TextEditor, arg, error);
    // A telnet that mapProgram found in the bin folder is started itself; the configured command
    // steps in when there is none.
    if (::strcasecmp(name.c_str(), "telnet") == 0 && !fileExists(path))
        return startCommand(Command::Telnet, arg, error);

    return startMapped(path, args, workDir, error, program);
}

namespace {

// A bare name must be found in PATH, a path must be executable. `program` is the name as the
// caller knew it and serves the messages alone.
long startMapped(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                 std::string* error, const std::string& program)
{
    if (path.empty() || (path.find('/') == std::string::npos && QStandardPaths::findExecutable(q(path)).isEmpty()) ||
        (path.find('/') != std::string::npos && ::access(path.c_str(), X_OK) != 0)) {
        if (error)
            *error = fmt::format("cannot start {}: program not found", program);
        return -1;
    }
    // execve does not search PATH, so a bare name has to become a full path here.
    const std::string found =
        path.find('/') == std::string::npos ? QStandardPaths::findExecutable(q(path)).toStdString() : path;
    std::string why;
    const long pid = spawnDetached(found, args, workDir, why);
    if (pid < 0 && error)
        *error = fmt::format("cannot start {}: {}", program, why);
    return pid;
}

} // namespace

// Returns the exit code, or -1 if the program did not start, ran out of time or crashed. The time
// limit counts for the start and for the run separately, so a call can last about twice timeoutMs.
// `output` gets both output streams merged, also after a crash, and is left alone when the start
// or the time limit fails.
int runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs, std::string* output)
{
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    useUsersEnvironment(proc);
    proc.setChildProcessModifier(closeAllButStandardStreams);
    proc.start(q(mapProgram(program)), toQt(args));
    if (!proc.waitForStarted(timeoutMs))
        return -1;
    if (!proc.waitForFinished(timeoutMs)) {
        proc.kill();
        // Reaps the killed process before proc is destroyed.
        proc.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = proc.readAll().toStdString();
    if (proc.exitStatus() != QProcess::NormalExit)
        return -1;
    return proc.exitCode();
}

// Splits at blanks outside double quotes and drops the quotes: a"b c"d is the one word ab cd.
// There is no escape for a quote, and an unclosed one runs to the end.
std::vector<std::string> splitCommand(std::string_view command)
{
    std::vector<std::string> out;
    std::string cur;
    bool inWord = false, quoted = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            // A quote begins a word even if nothing follows, so "" yields an empty word.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                out.push_back(std::move(cur));
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (inWord)
        out.push_back(std::move(cur));
    return out;
}

std::vector<std::string> commandLine(Command which, const std::string& argument)
{
    const CommandInfo& info = kCommandInfo[static_cast<int>(which)];
    std::string tpl = regReadString(Hive::LocalMachine, kCommandsKey, info.valueName);
    if (tpl.find_first_not_of(" \t") == std::string::npos)
        tpl = info.fallback;
    std::vector<std::string> out;
    bool placed = false;
    // The template is split before the argument goes in, so an argument with blanks stays one
    // word: "xdg-open %1" with "/tmp/a b" gives two words, not three.
    for (auto& part : splitCommand(tpl)) {
        auto pos = part.find("%1");
        if (pos == std::string::npos) {
            out.push_back(part);
            continue;
        }
        placed = true;
        // Without an argument a lone %1 disappears instead of becoming an empty word, while a part
        // such as "--url=%1" stays as "--url=".
        if (part == "%1" && argument.empty())
            continue;
        part.replace(pos, 2, argument);
        out.push_back(part);
    }
    if (!placed && !argument.empty())
        out.push_back(argument);
    return out;
}

long startCommand(Command which, const std::string& argument, std::string* error)
{
    // The argument is data (a host, a file, a URL): it must not turn into an option of the command.
    if (!argument.empty() && argument.front() == '-') {
        if (error)
            *error = fmt::format("refusing an argument that starts with '-': {}", argument);
        return -1;
    }
    auto argv = commandLine(which, argument);
    if (argv.empty()) {
        if (error)
            *error = "no command configured";
        return -1;
    }
    std::string program = argv.front();
    // spawnDetached puts the program in front of the arguments itself.
    argv.erase(argv.begin());
    // Configured commands are started as written: no replacement of names here.
    std::string path = program.find('/') != std::string::npos ? program : mapProgram(program);
    return startMapped(path, argv, {}, error, program);
}

long openDocument(const std::string& urlOrPath, std::string* error)
{
    return startCommand(Command::Opener, urlOrPath, error);
}

} // namespace plat
