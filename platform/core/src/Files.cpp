#include "plat/Files.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// "it is larger than 16 MB" (or bytes, for a bound that is not whole megabytes).
std::string tooLarge(std::size_t limit)
{
    constexpr std::size_t kMega = std::size_t(1) << 20;
    return limit % kMega == 0 ? fmt::format("it is larger than {} MB, the most it may hold", limit / kMega)
                              : fmt::format("it is larger than {} bytes, the most it may hold", limit);
}

// Why a file opened for reading back may not be used (errno set): a folder, a pipe, a device or a
// socket, or a file larger than `limit`. Empty when it may.
std::string refusal(int fd, std::size_t limit, struct stat& st)
{
    if (::fstat(fd, &st) != 0)
        return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return "it is a folder";
    }
    if (!S_ISREG(st.st_mode)) {
        errno = ENODEV;
        return S_ISFIFO(st.st_mode) ? "it is a pipe, not a regular file" : "it is not a regular file";
    }
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        errno = EFBIG;
        return tooLarge(limit);
    }
    return {};
}

// The reason of a failed open() of a file read back (errno kept).
std::string openProblem(int err)
{
    const std::string why = err == ELOOP ? "it is a symbolic link" : std::strerror(err);
    errno = err;
    return why;
}

} // namespace

int openReadBack(const std::string& path, struct stat& st, std::string* error, std::size_t limit)
{
    auto fail = [&](const std::string& why) {
        const int err = errno;
        if (error)
            *error = fmt::format("Cannot read {}: {}", path, why);
        errno = err;
        return -1;
    };
    // O_NONBLOCK: opening a pipe returns at once (it is then refused).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(openProblem(errno));
    if (const std::string why = refusal(fd, limit, st); !why.empty()) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return fail(why);
    }
    ::fcntl(fd, F_SETFL, O_RDONLY);
    return fd;
}

bool readFile(const std::string& path, std::string& content, std::string* error, std::size_t limit)
{
    content.clear();
    struct stat st {};
    const int fd = openReadBack(path, st, error, limit);
    if (fd < 0)
        return false;
    struct Close {
        int fd;
        ~Close()
        {
            const int err = errno;
            ::close(fd);
            errno = err;
        }
    } closer{fd};
    auto fail = [&](const std::string& why) {
        const int err = errno;
        content.clear();
        if (error)
            *error = fmt::format("Cannot read {}: {}", path, why);
        errno = err;
        return false;
    };
    content.clear();
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(std::strerror(errno));
        }
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        if (content.size() + static_cast<std::size_t>(n) > limit) {
            errno = EFBIG;
            return fail(tooLarge(limit));
        }
        content.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

int openLogFile(const std::string& path, std::string* error, mode_t mode)
{
    auto fail = [&](const std::string& why) {
        const int err = errno;
        if (error)
            *error = fmt::format("Cannot open the log {}: {}", path, why);
        errno = err;
        return -1;
    };
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool made = true;
    int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, mode);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::open(path.c_str(), kFlags);
    }
    if (fd < 0)
        return fail(openProblem(errno));
    struct stat st {};
    if (const std::string why = refusal(fd, std::numeric_limits<std::size_t>::max(), st); !why.empty()) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return fail(why);
    }
    if (made)
        ::fchmod(fd, mode);
    // Writes wait for the disk as any file's do.
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    return fd;
}

} // namespace plat
