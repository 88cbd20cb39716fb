/*
 * Finds the folders the program lives and keeps its data in, turns loosely written paths into real
 * ones, and writes files so that readers do not see half-finished content. The folder lookups try
 * environment variables first and then fall back to the program's own location, the password
 * database or a temporary folder; private folders must pass an ownership and mode check before
 * their path is returned. Path resolution runs in a fixed order: slashes, drive letter, base
 * folder, cleaning, then matching of letter case against the disk. The file writers collect
 * content under a temporary name or none, and give it its final name as the last step. Folder
 * lookups throw on failure, while the file writers return false and keep an error text.
 */
#include "plat/Paths.h"

#include <plat/FileCause.h>

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

// An unset variable and one set to nothing both give an empty string, so callers need only one
// test before falling back.
std::string envOr(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "a" or an empty path gives ".".
// A trailing slash counts as a separator, so "a/b/" gives "a/b".
std::string parentOf(const std::string& path)
{
    auto pos = path.find_last_of('/');
    if (pos == std::string::npos)
        return ".";
    if (pos == 0)
        return "/";
    return path.substr(0, pos);
}

// Empty parts are dropped, so "//a///b/" gives "a" and "b". The leading slash is lost with them;
// callers must note beforehand whether the path was absolute.
std::vector<std::string> splitParts(std::string_view path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            // The string may just have been moved from; clearing it gives it a known state again.
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    return parts;
}

bool exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the name itself, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string programPath()
{
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminating zero, so the length has to come from its return value.
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string programDir()
{
    return parentOf(programPath());
}

std::string rootDir()
{
    std::string root = envOr("ORV_ROOT");
    if (!root.empty())
        return cleanPath(root);
    // Two steps up from the program: "/opt/x/bin/prog" gives "/opt/x".
    return parentOf(programDir());
}

std::string binDir()
{
    std::string root = rootDir();
    // Joining the root folder "/" in the usual way would give "//bin".
    return root == "/" ? "/bin" : root + "/bin";
}

namespace {

// The home folder the password database gives for the running user; empty when it has none.
std::string passwdHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; the buffer then starts at 16384 bytes. Each
    // ERANGE doubles it, and the last try is made with 1 MiB after six doublings. If that is still
    // too small, the user counts as having no home folder.
    std::vector<char> buf(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (1u << 20))
        buf.resize(buf.size() * 2);
    // The entry's strings lie inside buf, so the folder is copied out before the buffer goes away.
    return found && found->pw_dir && *found->pw_dir ? std::string(found->pw_dir) : std::string();
}

// A folder that holds what only its user may read or change: it must be a folder (not a link to
// one), belong to the running user and be closed to everybody else.
void checkPrivateFolder(const std::string& dir, const char* what)
{
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        throw std::runtime_error(fmt::format("The {} {} cannot be used: {}", what, dir, fileCause(dir, errno)));
    if (!S_ISDIR(st.st_mode))
        throw std::runtime_error(fmt::format("The {} {} is not a folder", what, dir));
    if (st.st_uid != ::getuid())
        throw std::runtime_error(fmt::format("The {} {} belongs to another user", what, dir));
    // The mask covers the group's and the others' bits: 0750 leaves 0050 and is refused, 0700
    // leaves nothing. The message prints the mode with its set-id and sticky bits.
    if ((st.st_mode & 0077) != 0)
        throw std::runtime_error(fmt::format("The {} {} is open to other users (mode {:04o}; it must be 0700)", what,
                                             dir, st.st_mode & 07777));
}

} // namespace

// Missing parents are made with makeDirs' ordinary mode; only the last folder is made with 0700. A
// folder that already exists is checked but not repaired.
void makePrivateDir(const std::string& path, const char* what)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        makeDirs(parentOf(path));
        // Another program may make the folder between the lstat and this call. EEXIST is therefore
        // no error here; the check below decides whether what stands there is acceptable.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error(fmt::format("Cannot create the {} {}: {}", what, path, fileCause(path, errno)));
    }
    checkPrivateFolder(path, what);
}

// The first of these that is set wins: ORV_USER_DIR as it stands, then "orvanto" below
// XDG_CONFIG_HOME, below HOME's ".config", or below that of the password database's home folder.
// The call also creates the folder, so even a plain lookup can change the disk or throw.
std::string userDir()
{
    std::string dir = envOr("ORV_USER_DIR");
    if (dir.empty()) {
        std::string base = envOr("XDG_CONFIG_HOME");
        if (base.empty()) {
            std::string home = envOr("HOME");
            if (home.empty())
                home = passwdHome();
            if (home.empty())
                throw std::runtime_error(
                    "No per-user settings folder: HOME is not set and the user has no home folder");
            base = home + "/.config";
        }
        dir = base + "/orvanto";
    }
    // Cleaning also drops a trailing slash. With one, lstat would follow a link to its folder, and
    // the check could not tell that the name is a link.
    dir = cleanPath(dir);
    makePrivateDir(dir, "per-user settings folder");
    return dir;
}

namespace {

// Without a session runtime folder: a folder made afresh below $TMPDIR (else /tmp) with a name
// nobody can guess, its name kept in the per-user folder so that every program of the user finds
// the same one. A name another user took first is never used, so nobody can keep the programs
// from starting by making it.
std::string privateRuntimeDir()
{
    const std::string user = userDir();
    const std::string record = user + "/runtime-folder";
    // The lock is a file of its own because the record is replaced by renaming. A lock held on the
    // record would stay with the old file, and the next program would lock the new one without
    // waiting.
    int lock = ::open((record + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0)
        throw std::runtime_error(fmt::format("Cannot lock {}: {}", record, std::strerror(errno)));
    // Closing the descriptor gives up the lock, on each return and on each throw below. It is held
    // until the record is written, so two programs starting together agree on one folder.
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};
    while (::flock(lock, LOCK_EX) != 0)
        if (errno != EINTR)
            throw std::runtime_error(fmt::format("Cannot lock {}: {}", record, std::strerror(errno)));
    std::string known;
    if (readFile(record, known)) {
        while (!known.empty() && (known.back() == '\n' || known.back() == '\r'))
            known.pop_back();
        // A relative name would mean a different folder in each working directory, so only an
        // absolute one is taken.
        if (!known.empty() && known.front() == '/') {
            try {
                checkPrivateFolder(known, "runtime folder");
                return known;
            } catch (const std::runtime_error&) {
                // Gone or no longer private (a cleaner took it): a new one is made below.
            }
        }
    }
    const std::string base = envOr("TMPDIR");
    // mkdtemp overwrites the six X in this string and makes the folder with mode 0700. For user
    // 1000 without TMPDIR the pattern is "/tmp/orvanto-1000-XXXXXX".
    std::string dir = fmt::format("{}/orvanto-{}-XXXXXX", base.empty() ? "/tmp" : base, ::getuid());
    if (!::mkdtemp(dir.data()))
        throw std::runtime_error(fmt::format("Cannot create the runtime folder {}: {}", dir, std::strerror(errno)));
    std::string error;
    // A folder whose name is not recorded could not be found by the user's other programs, so it
    // is removed again and the call fails.
    if (!writeFileAtomic(record, dir + "\n", &error, kPrivateFile)) {
        ::rmdir(dir.c_str());
        throw std::runtime_error(error);
    }
    return dir;
}

} // namespace

std::string runtimeDir()
{
    std::string dir = envOr("ORV_RUNTIME_DIR");
    if (dir.empty()) {
        std::string base = envOr("XDG_RUNTIME_DIR");
        if (base.empty())
            return privateRuntimeDir();
        dir = base + "/orvanto";
    }
    dir = cleanPath(dir);
    // Only the last folder is made: a missing parent, such as a session folder that does not
    // exist, is an error.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error(fmt::format("Cannot create the runtime folder {}: {}", dir, std::strerror(errno)));
    checkPrivateFolder(dir, "runtime folder");
    return dir;
}

std::string toSlashes(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

// Works on the text without looking at the disk: "/a/./b//../c" gives "/a/c", and "a/.." gives
// ".". Links are not followed, so "link/.." becomes the folder holding the link, not the parent of
// its target.
std::string cleanPath(std::string_view path)
{
    bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> out;
    for (auto& part : splitParts(path)) {
        if (part == ".")
            continue;
        if (part == "..") {
            // ".." removes the part before it. At the start of a relative path there is nothing to
            // remove, so "../../x" keeps both; at the root it has no effect, so "/../x" gives
            // "/x".
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
            continue;
        }
        out.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i)
            result += '/';
        result += out[i];
    }
    if (result.empty())
        result = ".";
    return result;
}

// Walks the path from the left and replaces each part that is missing as written by an entry
// differing only in letter case. With "maps/a.txt" on disk, "/Maps/A.TXT" gives "/maps/a.txt".
// Parts that match nothing stay as written, so the result can also name a file yet to be created.
std::string caseFold(std::string_view path)
{
    bool absolute = !path.empty() && path.front() == '/';
    std::string cur = absolute ? "/" : "";
    bool searching = true; // once a part is missing, later parts cannot exist either
    for (auto& part : splitParts(path)) {
        std::string dirName = cur.empty() ? "." : cur;
        std::string candidate = cur.empty() || cur == "/" ? cur + part : cur + "/" + part;
        // An exact match wins without reading the folder. Otherwise the first fitting entry is
        // taken, and readdir promises no order when several differ only in case.
        if (searching && !exists(candidate) && part != "." && part != "..") {
            std::string found;
            if (DIR* d = ::opendir(dirName.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    if (::strcasecmp(e->d_name, part.c_str()) == 0) {
                        found = e->d_name;
                        break;
                    }
                }
                ::closedir(d);
            }
            if (!found.empty())
                candidate = cur.empty() || cur == "/" ? cur + found : cur + "/" + found;
            else
                searching = false;
        }
        cur = candidate;
    }
    // Only an empty path leaves nothing collected, and it comes back empty.
    return cur.empty() ? std::string(path) : cur;
}

// "C:\Data\x" becomes "/Data/x": the drive letter is dropped, not mapped. "Data\x" and "C:Data\x"
// both land below base. Cleaning comes before the case search, so the search meets no ".." that
// could have been resolved in the text.
std::string resolvePath(std::string_view path, const std::string& base)
{
    std::string p = toSlashes(path);
    // isalpha is undefined for negative values, which a plain char can hold for bytes above 127.
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
        p = p.substr(2);
    if (p.empty() || p.front() != '/')
        p = base + "/" + p;
    return caseFold(cleanPath(p));
}

std::string resolvePath(std::string_view path)
{
    return resolvePath(path, binDir());
}

bool makeDirs(const std::string& path)
{
    if (path.empty())
        return false;
    if (dirExists(path))
        return true;
    std::string parent = parentOf(path);
    // The recursion ends at a folder that exists, or at "/", which is its own parent. A failure
    // higher up is not reported there; the mkdir below then fails as well.
    if (parent != path && !dirExists(parent))
        makeDirs(parent);
    // The second test accepts a folder another process made meanwhile. It also covers "a/b/",
    // where the recursion has already made "a/b" and this mkdir reports that it exists.
    return ::mkdir(path.c_str(), 0755) == 0 || dirExists(path);
}

bool fileExists(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts as one and a dangling link does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dirExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The work file stands beside the target, so the later rename stays in one folder. Construction
// does not throw: after a failure the descriptor is -1, and write and commit return false.
PendingFile::PendingFile(std::string path, FileMode mode) : path_(std::move(path))
{
    struct stat st;
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    // "<name>.tmp<pid>", or with a number after it while another writer of this process (or a
    // leftover of an earlier one) holds that name.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = attempt == 0 ? fmt::format("{}.tmp{}", path_, ::getpid())
                             : fmt::format("{}.tmp{}.{}", path_, ::getpid(), attempt);
        // O_EXCL makes the claim on the name atomic: of two writers trying the same one, only one
        // gets it, and the other moves on to the next number.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode.bits);
        // Any other error, such as a missing folder, would meet the next name too.
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        fail("cannot create", errno);
        temp_.clear();
        return;
    }
    // The file that is replaced keeps its group (the operators' group of a shared file) and,
    // unless told otherwise, its permissions.
    if (exists && st.st_gid != ::getegid())
        (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
    // open reduces the mode by the process's umask; fchmod does not. It follows the change of
    // group because that change can clear set-id bits.
    if (mode.exact)
        ::fchmod(fd_, mode.bits);
    else if (exists)
        ::fchmod(fd_, st.st_mode & 07777);
}

PendingFile::~PendingFile()
{
    discard();
}

// The caller passes the error number in, because the clean-up can change errno. The message names
// the target rather than the work file. Afterwards the descriptor is -1, so later calls return
// false at once and the first error text stays.
bool PendingFile::fail(const char* what, int err)
{
    error_ = fmt::format("{} {}: {}", what, path_, fileCause(path_, err));
    discard();
    return false;
}

bool PendingFile::write(std::string_view content)
{
    if (fd_ < 0)
        return false;
    // New content makes an earlier sync out of date, so commit will sync again.
    synced_ = false;
    while (!content.empty()) {
        ssize_t n = ::write(fd_, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("cannot write", errno);
        // A write may take only part: if 4 of 10 bytes went out, the next turn sends the other 6.
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool PendingFile::sync()
{
    if (fd_ < 0)
        return false;
    if (::fsync(fd_) != 0)
        return fail("cannot write", errno);
    synced_ = true;
    return true;
}

// The order matters: content reaches the disk first, then the name changes. Renaming first could
// leave the name on incomplete content after a power cut.
bool PendingFile::commit()
{
    if (fd_ < 0)
        return false;
    if (!synced_ && !sync())
        return false;
    const int fd = fd_;
    // close gives up the descriptor even when it reports an error. Forgetting it first keeps
    // discard from closing the same number again, which another thread may have been given
    // meanwhile.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        return fail("cannot write", err);
    }
    // rename swaps the name in one step: a reader opening the path gets the whole old file or the
    // whole new one.
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        return fail("cannot replace", err);
    }
    // The work name is gone and another writer may take it, so the destructor must not remove it.
    temp_.clear();
    return true;
}

// May run repeatedly: each step resets what it released, so after a commit or a failure the
// destructor finds nothing to do.
void PendingFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

UnnamedFile::UnnamedFile(const std::string& folder, const std::string& fallback, FileMode mode)
{
    // The file has no name in the folder and vanishes when the descriptor closes, unless link has
    // given it one. A hard link cannot cross file systems, so the folder must share one with the
    // path passed to link later.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode.bits);
    if (fd_ < 0) {
        // No unnamed files on this file system: a work name, removed with the object.
        temp_ = fmt::format("{}.tmp{}", fallback, ::getpid());
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode.bits);
        if (fd_ < 0) {
            fail("cannot create", fallback, errno);
            temp_.clear();
            return;
        }
    }
    if (mode.exact)
        ::fchmod(fd_, mode.bits);
}

UnnamedFile::~UnnamedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Removes only the work name; content that link has given another name lives on under it.
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

// Unlike PendingFile's version, this leaves the descriptor and work name in place; the destructor
// releases them.
bool UnnamedFile::fail(const char* what, const std::string& path, int err)
{
    error_ = fmt::format("{} {}: {}", what, path, fileCause(path, err));
    return false;
}

bool UnnamedFile::write(std::string_view content)
{
    if (fd_ < 0)
        return false;
    while (!content.empty()) {
        const ssize_t n = ::write(fd_, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        // An unnamed file has no path to show, so the message describes it instead.
        if (n < 0)
            return fail("cannot write", temp_.empty() ? std::string("a new file") : temp_, errno);
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool UnnamedFile::sync()
{
    if (fd_ < 0)
        return false;
    return ::fsync(fd_) == 0 || fail("cannot write", temp_.empty() ? std::string("a new file") : temp_, errno);
}

// The descriptor stays open afterwards, so a later write would change the content that the new
// name shows. Callers wanting the content on disk first must call sync themselves.
bool UnnamedFile::link(const std::string& path)
{
    if (fd_ < 0)
        return false;
    if (!temp_.empty()) {
        // The work name is linked beside the final one and renamed over it.
        const std::string part = path + ".part";
        ::unlink(part.c_str());
        // link fails when the name exists, which is why a leftover ".part" is removed first.
        if (::link(temp_.c_str(), part.c_str()) != 0)
            return fail("cannot write", path, errno);
        if (::rename(part.c_str(), path.c_str()) != 0) {
            const int err = errno;
            ::unlink(part.c_str());
            return fail("cannot replace", path, err);
        }
        return true;
    }
    // A link cannot replace a name: the name goes first. A process that dies between the two
    // leaves the name missing, never a second name for the content.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return fail("cannot replace", path, errno);
    const std::string self = fmt::format("/proc/self/fd/{}", fd_);
    // The entry under /proc is a symbolic link to the open file; AT_SYMLINK_FOLLOW makes linkat
    // name the file behind it instead of the link.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return fail("cannot write", path, errno);
    return true;
}

// Removes files named prefix plus process number when that process no longer runs. With the prefix
// "a.tmp", "a.tmp42.1" belongs to process 42; what follows the digits is ignored.
void removeDeadWritersFiles(int folder, std::string_view prefix)
{
    // A reading of its own: a copy of `folder` would share (and move) its caller's place in it.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the stream owns the descriptor and closedir closes it; on failure it must be
    // closed here.
    DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!d) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::string digits(rest.substr(0, rest.find_first_not_of("0123456789")));
        // Nine digits fit a 32-bit process number; longer ones could overflow it.
        if (digits.empty() || digits.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 only asks whether the process exists. ESRCH alone proves it gone: EPERM means
        // it runs under another user, so its file stays.
        if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

bool writeFileAtomic(const std::string& path, std::string_view content, std::string* error, FileMode mode)
{
    PendingFile file(path, mode);
    // If the file could not be created, write already returns false, even for empty content, and
    // the constructor's error text is handed on.
    if (file.write(content) && file.commit())
        return true;
    if (error)
        *error = file.error();
    return false;
}

bool stableStamp(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Compares whole seconds only: a change at 100.9 counts as stable from 102.0, 1.1 seconds
    // later. A time in the future gives a negative difference and is not stable.
    return now.tv_sec - st.st_mtim.tv_sec >= 2;
}

PrivateTempDir::PrivateTempDir(std::string_view prefix)
{
    std::string base = envOr("TMPDIR");
    std::string pattern = fmt::format("{}/{}.XXXXXX", base.empty() ? "/tmp" : base, prefix);
    // On failure the constructor throws, so the destructor runs only for a folder this object
    // made.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(fmt::format("Cannot create a temporary folder {}: {}", pattern, std::strerror(errno)));
    path_ = pattern;
}

PrivateTempDir::~PrivateTempDir()
{
    std::error_code ignored;
    // The overload with an error code keeps the destructor from throwing over a file it cannot
    // remove. Links inside the folder are removed themselves, not followed.
    std::filesystem::remove_all(path_, ignored);
}

} // namespace plat
