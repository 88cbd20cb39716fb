/*
 * Turns a failed file operation's path and errno value into a sentence that says what stood in the
 * way. The switch picks the likely reason, and for the vaguer errors the helpers look at the file
 * system again: they walk the folders on the way, read modes and owners, and query protection
 * attributes. Those probes run after the failure, so the text describes the state found then.
 * Nothing is changed on disk, and a probe that fails leads to a less specific sentence.
 */
#include "plat/FileCause.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plat {

namespace {

// An id without a passwd entry is shown as its number.
std::string OwnerName(uid_t uid)
{
    if (const passwd* pw = ::getpwuid(uid))
        return pw->pw_name;
    return std::to_string(uid);
}

std::string ModeText(const struct stat& st)
{
    // The mask drops the file type but keeps the setuid, setgid and sticky bits: st_mode 0100640
    // prints as "mode 0640".
    return fmt::format("mode {:04o}, owner {}", st.st_mode & 07777, OwnerName(st.st_uid));
}

// The folders on the way to `path`, from the first below the root (or the current folder) to the
// one that holds it.
std::vector<std::string> FoldersOnTheWay(const std::string& path)
{
    std::vector<std::string> folders;
    // The search starts at 1 so that a leading slash yields no empty name. "/a/b/c" gives "/a" and
    // "/a/b", and "/" is put in front below; "a/b" gives just "a".
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        folders.push_back(path.substr(0, at));
    if (!path.empty() && path[0] == '/')
        folders.insert(folders.begin(), "/");
    return folders;
}

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string Holder(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The attributes that protect a file whatever its permission: immutable or append-only.
std::string Protection(const std::string& path)
{
    // O_NONBLOCK keeps a pipe from blocking the open. An empty result means either no such
    // attribute or that it could not be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!known)
        return {};
    if ((flags & FS_IMMUTABLE_FL) != 0)
        return "immutable";
    if ((flags & FS_APPEND_FL) != 0)
        return "append-only";
    return {};
}

} // namespace

std::string fileCause(const std::string& path, int error)
{
    // The error comes in as a parameter because the probes below overwrite errno.
    switch (error) {
    case ENOENT:
        // The list runs from the outermost folder inwards, so the first one missing is named: with
        // /a present and /a/b gone, /a/b/c/f reports /a/b.
        for (const std::string& folder : FoldersOnTheWay(path)) {
            struct stat st {};
            if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT)
                return fmt::format("the folder {} on the way to {} does not exist", folder, path);
        }
        return fmt::format("{} does not exist", path);
    case EACCES: {
        // A folder on the way that the user may not pass refuses everything below it.
        for (const std::string& folder : FoldersOnTheWay(path)) {
            struct stat st {};
            // AT_EACCESS asks with the effective ids, as open() does. errno must be tested before
            // stat() can change it.
            if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES &&
                ::stat(folder.c_str(), &st) == 0)
                return fmt::format("the folder {} on the way to {} is closed to the user ({})", folder, path,
                                   ModeText(st));
        }
        struct stat st {};
        // If the entry exists, its own mode is blamed; if not, as when a file was to be created,
        // the folder that holds it is.
        if (::lstat(path.c_str(), &st) == 0)
            return fmt::format("the permission of {} does not allow it ({})", path, ModeText(st));
        const std::string holder = Holder(path);
        if (::stat(holder.c_str(), &st) == 0)
            return fmt::format("the permission of the folder {} that holds {} does not allow it ({})", holder, path,
                               ModeText(st));
        return fmt::format("the permission of {} does not allow it", path);
    }
    case EROFS: return fmt::format("the file system that holds {} is read-only", path);
    case ENOSPC: return fmt::format("the disk that holds {} is full", path);
    case EDQUOT: return fmt::format("the user's disk quota for {} is used up", path);
    case EPERM: {
        if (const std::string p = Protection(path); !p.empty())
            return fmt::format("{} is protected ({})", path, p);
        // An immutable or append-only folder also refuses changes to its entries, so it is asked
        // once the file itself shows no protection.
        if (const std::string p = Protection(Holder(path)); !p.empty())
            return fmt::format("the folder {} that holds {} is protected ({})", Holder(path), path, p);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0)
            return fmt::format("{} is not the user's to change ({})", path, ModeText(st));
        return fmt::format("{}: {}", path, std::strerror(error));
    }
    case ELOOP: return fmt::format("{} is a symbolic link", path);
    case ENOTDIR: return fmt::format("a part of the way to {} is not a folder", path);
    case EISDIR: return fmt::format("{} is a folder", path);
    default: return fmt::format("{}: {}", path, std::strerror(error));
    }
}

} // namespace plat
