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

#include <strings.h>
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

long startMapped(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                 std::string* error, const std::string& program);

} // namespace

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
    if (::strcasecmp(name.c_str(), "telnet") == 0 && !fileExists(path))
        return startCommand(Command::Telnet, arg, error);

    return startMapped(path, args, workDir, error, program);
}

namespace {

long startMapped(const std::string& path, const std::vector<std::string>& args, const std::string& workDir,
                 std::string* error, const std::string& program)
{
    if (path.empty() || (path.find('/') == std::string::npos && QStandardPaths::findExecutable(q(path)).isEmpty()) ||
        (path.find('/') != std::string::npos && ::access(path.c_str(), X_OK) != 0)) {
        if (error)
            *error = fmt::format("cannot start {}: program not found", program);
        return -1;
    }
    QProcess proc;
    proc.setProgram(q(path));
    proc.setArguments(toQt(args));
    if (!workDir.empty())
        proc.setWorkingDirectory(q(workDir));
    useUsersEnvironment(proc);
    qint64 pid = 0;
    if (!proc.startDetached(&pid)) {
        if (error)
            *error = fmt::format("cannot start {}: {}", program, proc.errorString().toStdString());
        return -1;
    }
    return static_cast<long>(pid);
}

} // namespace

int runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs, std::string* output)
{
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    useUsersEnvironment(proc);
    proc.start(q(mapProgram(program)), toQt(args));
    if (!proc.waitForStarted(timeoutMs))
        return -1;
    if (!proc.waitForFinished(timeoutMs)) {
        proc.kill();
        proc.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = proc.readAll().toStdString();
    if (proc.exitStatus() != QProcess::NormalExit)
        return -1;
    return proc.exitCode();
}

std::vector<std::string> splitCommand(std::string_view command)
{
    std::vector<std::string> out;
    std::string cur;
    bool inWord = false, quoted = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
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
    for (auto& part : splitCommand(tpl)) {
        auto pos = part.find("%1");
        if (pos == std::string::npos) {
            out.push_back(part);
            continue;
        }
        placed = true;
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
