/*
 * Appends time-stamped single lines to a per-user log file named after the running program, and
 * limits how many go out per minute. writeProgramLog decides under a mutex whether a line may be
 * written and builds its beginning, then cleans the text and hands it to append, which sets a
 * grown file aside and writes. Lines over the limit are only counted, and the next line let
 * through tells their number. Logging fails silently: without a usable folder or file the line is
 * dropped.
 */
#include "plat/ProgramLog.h"

#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Text.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr std::uint64_t kMinuteMs = 60000;
constexpr off_t kRestartBytes = 1 << 20;

struct LogState {
    std::mutex mutex;
    std::uint64_t minuteStart = 0;
    std::size_t written = 0; // lines written in this minute
    std::size_t leftOut = 0; // lines left out since the last one written
};

LogState& state()
{
    static LogState s;
    return s;
}

std::string stamp()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void append(const std::string& path, const std::string& line)
{
    struct stat st {};
    // A link or device in the log's place is not renamed. The rename replaces an earlier ".old",
    // so one old log is kept at most.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kRestartBytes)
        ::rename(path.c_str(), (path + ".old").c_str());
    const int fd = openLogFile(path, nullptr, 0600);
    if (fd < 0)
        return;
    std::string_view rest(line);
    // write may take just a part of the line, so the rest is tried again.
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

} // namespace

std::string programLogPath()
{
    try {
        return userDir() + "/" + program_invocation_short_name + ".log";
    } catch (const std::exception&) {
        // The per-user folder may not be used; the settings store has said why.
        return {};
    }
}

void writeProgramLog(std::string_view text)
{
    LogState& s = state();
    std::string line;
    {
        std::lock_guard lock(s.mutex);
        const std::uint64_t now = tickCount64();
        // A clock that went back (a test's manual clock) begins a minute too.
        if (s.minuteStart == 0 || now < s.minuteStart || now >= s.minuteStart + kMinuteMs) {
            s.minuteStart = now;
            s.written = 0;
        }
        if (s.written >= kProgramLogLinesPerMinute) {
            ++s.leftOut;
            return;
        }
        ++s.written;
        line = stamp() + " ";
        if (s.leftOut > 0)
            line += fmt::format("({} earlier line{} left out) ", s.leftOut, s.leftOut == 1 ? "" : "s");
        s.leftOut = 0;
    }
    for (char c : text)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line.resize(trimmedRight(line, " ").size());
    line += '\n';
    const std::string path = programLogPath();
    if (!path.empty())
        append(path, line);
}

} // namespace plat
