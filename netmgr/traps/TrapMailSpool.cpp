#include "TrapMailSpool.h"

#include "TrapMail.h"

#include <plat/FileCause.h>
#include <plat/Paths.h>
#include <plat/TestHooks.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace netmgr {

namespace {

constexpr const char* kSpoolWhat = "folder for unsent trap mail";
constexpr const char* kUserWhat = "per-user settings folder";
// The start of the name of a file written anew before it is put in place: "<stem><pid>-<n>.tmp".
constexpr const char* kTempStem = ".TrapMailUnsent-";
// The most a ledger may hold.
constexpr std::int64_t kMaxLedgerBytes = 1024 * 1024;

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// "TrapMailUnsent.txt", or "TrapMailUnsent-" digits and dashes ".txt".
bool KeptName(std::string_view name)
{
    if (name == TrapMailSpool::kKeptName)
        return true;
    constexpr std::string_view prefix = "TrapMailUnsent-";
    constexpr std::string_view suffix = ".txt";
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size())
        return false;
    const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return middle.find_first_not_of("0123456789-") == std::string_view::npos;
}

// 64-bit FNV-1a: the content of a file in its ledger entry; a content read in pieces continues
// from the digest of the pieces before.
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325ULL;
std::uint64_t Digest(std::string_view text, std::uint64_t h = kDigestStart)
{
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string IdentityOf(const struct stat& st, std::uint64_t digest, const std::string& path)
{
    return fmt::format("{} {}.{:09} {:016x} {}", static_cast<long long>(st.st_size),
                       static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec), digest, path);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens a folder that holds what only its user may read: a folder (not a link to one), the user's
// own, closed to everybody else. -1 with the reason otherwise.
int OpenOwnFolder(const std::string& path, const char* what, std::string& problem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            problem = fmt::format("The {} {} is not a folder", what, path);
        else
            problem = fmt::format("The {} {} cannot be used: {}", what, path, plat::fileCause(path, e));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        problem = fmt::format("The {} {} is not a folder", what, path);
    else if (st.st_uid != ::getuid())
        problem = fmt::format("The {} {} belongs to another user", what, path);
    else if ((st.st_mode & 0077) != 0)
        problem = fmt::format("The {} {} is open to other users (mode {:04o}; it must be 0700)", what, path,
                              st.st_mode & 07777);
    else
        return fd;
    ::close(fd);
    return -1;
}

// True when a change can be made in the folder (or to the file) `name` of the folder `dir` names.
bool Writable(int dir, const char* name)
{
    struct statvfs fs {};
    if (::fstatvfs(dir, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)
        return false;
    return ::faccessat(dir, name, W_OK, AT_EACCESS | (std::strcmp(name, ".") == 0 ? 0 : AT_SYMLINK_NOFOLLOW)) == 0;
}

// Reads an open regular file of at most `limit` bytes from its start, in pieces of 64 KiB at most,
// each to `piece`; false with the reason.
bool ReadPieces(int fd, std::int64_t limit, const std::function<bool(std::string_view, std::string&)>& piece,
                std::string& error)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = ErrorText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    for (std::int64_t at = 0;;) {
        if (at > limit || st.st_size > limit) {
            error = fmt::format("larger than {} bytes", limit);
            return false;
        }
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = ErrorText(errno);
            return false;
        }
        if (n == 0)
            return true;
        at += n;
        if (at <= limit && !piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)), error))
            return false;
    }
}

// The whole content of an open regular file of at most `limit` bytes; false with the reason.
bool ReadOpen(int fd, std::int64_t limit, std::string& content, std::string& error)
{
    content.clear();
    return ReadPieces(
        fd, limit,
        [&](std::string_view piece, std::string&) {
            content.append(piece);
            return true;
        },
        error);
}

// What a kept file holds that no program of the user wrote there, skipped when it is read.
struct KeptJunk {
    std::size_t nulBytes = 0; // NUL bytes (a power cut leaves runs of them in an appended file)
    std::size_t torn = 0;     // parts of a line a NUL run cut off (the line's writer never ended it)
    std::size_t noText = 0;   // lines with bytes that are no text (control characters)
    std::size_t tooLong = 0;  // lines longer than any the programs write

    bool Any() const { return nulBytes + torn + noText + tooLong > 0; }
    std::string Text() const
    {
        std::vector<std::string> parts;
        if (nulBytes > 0)
            parts.push_back(fmt::format("{} NUL bytes", nulBytes));
        if (torn > 0)
            parts.push_back(fmt::format("{} parts of a line cut off by them", torn));
        if (noText > 0)
            parts.push_back(fmt::format("{} lines with bytes that are no text", noText));
        if (tooLong > 0)
            parts.push_back(fmt::format("{} lines longer than {} bytes", tooLong, TrapMailSpool::kMaxKeptLineBytes));
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        return text;
    }
};

// A byte no line of trap mail holds: a control character other than a tab.
bool NoText(unsigned char c)
{
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

// Where the lines of a file start: past the holes the lines sent before left at its start (read
// as NUL bytes); the file's size when it holds nothing else.
std::uint64_t DataStart(int fd, std::uint64_t size)
{
    const off_t at = ::lseek(fd, 0, SEEK_DATA);
    if (at >= 0)
        return std::min<std::uint64_t>(static_cast<std::uint64_t>(at), size);
    return errno == ENXIO ? size : 0;
}

// The lines of a kept file from `from` to `to`, read a piece at a time. A part read `filtered` is
// one another program may have left: what no program of the user writes there is skipped and
// counted in `Junk`, costing only itself: a run of NUL bytes (with the part of a line before it,
// which the run cut off; the NUL bytes at the start of a part are the holes of lines sent, passed
// over silently), a line with bytes that are no text, a line longer than any the programs write,
// and a closing line an earlier version kept (a mail's, no line of its body). A part of this
// program's own is read as it wrote it. Bytes after the last line end are part of a line whose
// writer ended before it wrote the rest, never synced, no line (`TornBytes` of them).
class PartLines {
public:
    PartLines(int fd, std::uint64_t from, std::uint64_t to, bool filtered)
        : fd_(fd), to_(to), start_(from), filtered_(filtered)
    {}

    // The next line; false at the end of the part, or when it cannot be read (Error).
    bool Next(std::string& line)
    {
        for (;;) {
            const std::size_t nl = buf_.find('\n', pos_);
            if (nl != std::string::npos) {
                const std::string_view record(buf_.data() + pos_, nl - pos_);
                pos_ = nl + 1;
                const bool overlong = overlong_;
                overlong_ = false;
                if (overlong) {
                    leading_ = false;
                    ++Junk.tooLong;
                    continue;
                }
                if (Record(record, line))
                    return true;
                continue;
            }
            const std::uint64_t have = start_ + buf_.size();
            if (have >= to_) {
                const std::string_view rest(buf_.data() + pos_, buf_.size() - pos_);
                if (overlong_)
                    ++Junk.tooLong;
                else if (rest.find_first_not_of('\0') != std::string_view::npos)
                    TornBytes = rest.size();
                return false;
            }
            // The start of a line stays; what was read before it goes.
            buf_.erase(0, pos_);
            start_ += pos_;
            pos_ = 0;
            if (buf_.size() > TrapMailSpool::kMaxKeptLineBytes) {
                overlong_ = true;
                start_ += buf_.size();
                buf_.clear();
            }
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, to_ - have));
            const std::size_t old = buf_.size();
            buf_.resize(old + want);
            ssize_t n = -1;
            do
                n = ::pread(fd_, buf_.data() + old, want, static_cast<off_t>(have));
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                Error = ErrorText(errno);
                buf_.resize(old);
                return false;
            }
            buf_.resize(old + static_cast<std::size_t>(n));
            if (n == 0)
                to_ = have; // shorter than it was: it ends here
            else if (OnBytes)
                OnBytes(std::string_view(buf_.data() + old, static_cast<std::size_t>(n)));
        }
    }

    // Where the next line starts.
    std::uint64_t Offset() const { return start_ + pos_; }

    KeptJunk Junk;
    std::size_t TornBytes = 0;
    std::string Error;
    std::function<void(std::string_view)> OnBytes; // every byte read, once, in order

private:
    static constexpr std::size_t kPiece = 128 * 1024;

    bool Record(std::string_view record, std::string& line)
    {
        if (!filtered_) {
            line.assign(record);
            return true;
        }
        if (leading_) {
            leading_ = false;
            const std::size_t text = record.find_first_not_of('\0');
            record.remove_prefix(text == std::string_view::npos ? record.size() : text);
        }
        if (const std::size_t nul = record.find_last_of('\0'); nul != std::string_view::npos) {
            Junk.nulBytes += static_cast<std::size_t>(std::count(record.begin(), record.end(), '\0'));
            if (record.substr(0, nul).find_first_not_of('\0') != std::string_view::npos)
                ++Junk.torn;
            record.remove_prefix(nul + 1);
        }
        if (record.size() > TrapMailSpool::kMaxKeptLineBytes) {
            ++Junk.tooLong;
            return false;
        }
        if (std::any_of(record.begin(), record.end(), [](char c) { return NoText(static_cast<unsigned char>(c)); })) {
            ++Junk.noText;
            return false;
        }
        line.assign(record);
        return !trapmail::isClosingLine(line);
    }

    int fd_;
    std::uint64_t to_;
    std::uint64_t start_; // where buf_ starts in the file
    bool filtered_;
    bool leading_ = true;   // no line read yet: NUL bytes before the first are holes
    bool overlong_ = false; // the line being read is past the bound (what it holds is dropped)
    std::string buf_;
    std::size_t pos_ = 0;
};

// The digest of what a kept file holds from its first line on, read in pieces.
std::uint64_t ContentDigest(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return kDigestStart;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t digest = kDigestStart;
    PartLines lines(fd, DataStart(fd, size), size, false);
    lines.OnBytes = [&](std::string_view piece) { digest = Digest(piece, digest); };
    for (std::string line; lines.Next(line);) {}
    return digest;
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool LockNow(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A name no other file of the folder has, for this program: "<stem><pid>-<n><ext>".
std::string NewName(const char* stem, const char* ext)
{
    static unsigned counter = 0;
    return fmt::format("{}{}-{}{}", stem, ::getpid(), ++counter, ext);
}

} // namespace

TrapMailSpool::~TrapMailSpool()
{
    for (const Held& h : held_)
        ::close(h.Fd);
}

std::string TrapMailSpool::SpoolFolder()
{
    return plat::rootDir() + "/var/spool/trapmail/" + std::to_string(::getuid());
}

std::string TrapMailSpool::SpoolRoot()
{
    return plat::rootDir() + "/var/spool/trapmail";
}

void TrapMailSpool::OpenSpoolPlace(Place& spool, bool make) const
{
    const std::string root = SpoolRoot();
    spool.Folder = SpoolFolder();
    struct stat st {};
    if (::lstat(spool.Folder.c_str(), &st) != 0 && errno == ENOENT) {
        // The installation lays the spool out; each user makes their own folder in it.
        struct stat rootStat {};
        if (!make) {
            spool.Folder.clear(); // nothing kept there yet: nothing to say
            return;
        }
        if (::stat(root.c_str(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode)) {
            spool.Problem = fmt::format("The installation has no spool for unsent trap mail ({})", root);
            return;
        }
        if (::mkdir(spool.Folder.c_str(), 0700) != 0 && errno != EEXIST) {
            spool.Problem = fmt::format("Cannot create the {} {}: {}", kSpoolWhat, spool.Folder,
                                        plat::fileCause(spool.Folder, errno));
            return;
        }
    }
    std::string refused;
    spool.Fd = OpenOwnFolder(spool.Folder, kSpoolWhat, refused);
    if (spool.Fd >= 0)
        return;
    // The spool is shared by the operators: another may have made the user's folder (or a link in
    // its place) first, and the sticky spool keeps it there. The user's programs then keep their
    // lines in a folder of the user's own beside it, "UID-" and a name nobody can guess, found
    // again by every later start.
    const std::string stem = std::to_string(::getuid()) + "-";
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(root.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::string_view(e->d_name).starts_with(stem))
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string ignored;
        spool.Fd = OpenOwnFolder(root + "/" + name, kSpoolWhat, ignored);
        if (spool.Fd >= 0) {
            spool.Note = fmt::format("{}: unsent trap mail is kept in {} instead", refused, root + "/" + name);
            spool.Folder = root + "/" + name;
            return;
        }
    }
    std::string made = root + "/" + stem + "XXXXXX";
    if (::mkdtemp(made.data()) == nullptr) {
        spool.Problem = fmt::format("{}; nor can a folder of the user's own be made beside it: {}", refused,
                                    plat::fileCause(root, errno));
        return;
    }
    spool.Fd = OpenOwnFolder(made, kSpoolWhat, spool.Problem);
    if (spool.Fd >= 0) {
        spool.Note = fmt::format("{}: unsent trap mail is kept in {} instead", refused, made);
        spool.Folder = made;
    }
}

std::vector<TrapMailSpool::Place> TrapMailSpool::OpenPlaces(bool make) const
{
    std::vector<Place> places(2);
    OpenSpoolPlace(places[0], make);

    Place& user = places[1];
    try {
        user.Folder = plat::userDir();
        user.Fd = OpenOwnFolder(user.Folder, kUserWhat, user.Problem);
    } catch (const std::exception& e) {
        user.Problem = e.what();
    }
    return places;
}

void TrapMailSpool::ClosePlaces(std::vector<Place>& places)
{
    for (Place& p : places)
        if (p.Fd >= 0) {
            ::close(p.Fd);
            p.Fd = -1;
        }
}

void TrapMailSpool::Say(std::vector<std::string>* problems, const std::string& text)
{
    if (problems && said_.insert(text).second)
        problems->push_back(text);
}

std::set<std::string> TrapMailSpool::ReadLedgers(const std::vector<Place>& places) const
{
    std::set<std::string> entries;
    for (const Place& p : places) {
        if (p.Fd < 0)
            continue;
        const int fd = ::openat(p.Fd, kLedgerName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        std::string text, error;
        if (ReadOpen(fd, kMaxLedgerBytes, text, error))
            for (std::string& line : trapmail::parseUnsentMail(text))
                entries.insert(std::move(line));
        ::close(fd);
    }
    return entries;
}

bool TrapMailSpool::CanLetGo(const Place& place, const std::string& name, const std::vector<Place>& places) const
{
    if (Writable(place.Fd, ".") || Writable(place.Fd, name.c_str()))
        return true;
    return std::any_of(places.begin(), places.end(), [](const Place& p) { return p.Fd >= 0 && Writable(p.Fd, "."); });
}

std::size_t TrapMailSpool::Take(std::vector<std::string>* problems)
{
    std::size_t lines = 0;
    std::vector<Held> taken;
    std::vector<Place> places = OpenPlaces(false);
    const std::set<std::string> ledger = ReadLedgers(places);
    for (const Place& place : places) {
        if (!place.Note.empty())
            Say(problems, place.Note);
        if (place.Fd < 0) {
            if (!place.Problem.empty())
                Say(problems, place.Problem);
            continue;
        }
        if (cleaned_.insert(place.Folder).second)
            plat::removeDeadWritersFiles(place.Fd, kTempStem);
        std::vector<std::string> names;
        if (DIR* dir = ::fdopendir(::fcntl(place.Fd, F_DUPFD_CLOEXEC, 0))) {
            while (const dirent* e = ::readdir(dir))
                if (KeptName(e->d_name))
                    names.emplace_back(e->d_name);
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        // Older files first: their lines came first.
        struct Found {
            std::string name;
            int fd;
            struct stat st;
        };
        std::vector<Found> found;
        for (const std::string& name : names) {
            const std::string path = place.Folder + "/" + name;
            if (std::any_of(held_.begin(), held_.end(),
                            [&](const Held& h) { return h.Folder == place.Folder && h.Name == name; }))
                continue;
            // Written to as well, where it may be: the lines a send carries leave it.
            int fd = ::openat(place.Fd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                fd = ::openat(place.Fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) {
                Say(problems, fmt::format("{} cannot be read ({}), and is left as it is", path,
                                          errno == ELOOP ? "it is a link" : plat::fileCause(path, errno)));
                continue;
            }
            struct stat st {};
            struct stat now {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                Say(problems, path + " cannot be read (not a regular file), and is left as it is");
                ::close(fd);
            } else if (!LockNow(fd) || ::fstatat(place.Fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
                       !SameFile(st, now) || ::fstat(fd, &st) != 0 || st.st_size == 0) {
                // Another running program's, replaced meanwhile, or empty.
                ::close(fd);
            } else {
                found.push_back({name, fd, st});
            }
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return std::tie(a.st.st_mtim.tv_sec, a.st.st_mtim.tv_nsec, a.name) <
                   std::tie(b.st.st_mtim.tv_sec, b.st.st_mtim.tv_nsec, b.name);
        });
        for (const Found& f : found) {
            const std::string path = place.Folder + "/" + f.name;
            // Counted, not kept: a send reads the lines again, a piece at a time, as they are read here.
            const std::uint64_t size = static_cast<std::uint64_t>(f.st.st_size);
            const std::uint64_t begin = DataStart(f.fd, size);
            PartLines read(f.fd, begin, size, true);
            std::uint64_t digest = kDigestStart;
            read.OnBytes = [&](std::string_view piece) { digest = Digest(piece, digest); };
            std::size_t count = 0;
            for (std::string line; read.Next(line);)
                ++count;
            if (!read.Error.empty()) {
                Say(problems, fmt::format("{} cannot be read ({}), and is left as it is", path, read.Error));
                ::close(f.fd);
                continue;
            }
            const std::string identity = IdentityOf(f.st, digest, path);
            if (ledger.count(identity) != 0) {
                Say(problems, path + " was sent already: it could not be removed, and is not read again");
                ::close(f.fd);
                continue;
            }
            if (!CanLetGo(place, f.name, places)) {
                Say(problems, path + " is left unsent: once sent it could be neither removed, emptied nor entered "
                                     "as taken, and would be sent again");
                ::close(f.fd);
                continue;
            }
            Held held{place.Folder, f.name, f.fd, identity, false};
            held.Serial = ++serials_;
            held.Begin = begin;
            held.End = read.Offset();
            held.Lines = count;
            taken.push_back(std::move(held));
            if (read.Junk.Any())
                Say(problems, fmt::format("{} holds what no program of the user writes there: {}; skipped, not sent",
                                          path, read.Junk.Text()));
            if (read.TornBytes > 0)
                Say(problems, fmt::format("{} ends in part of a line ({} bytes without a line end: its program "
                                          "ended while writing it); that part is not sent",
                                          path, read.TornBytes));
            lines += count;
        }
    }
    ClosePlaces(places);
    // After the files taken before, before this program's own.
    const auto own = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.Own; });
    held_.insert(own, taken.begin(), taken.end());
    return lines;
}

bool TrapMailSpool::WriteOwn(const Place& place, const std::function<bool(int, std::uint64_t&, std::size_t&)>& fill,
                             std::string& file, std::string& error)
{
    // The name: the file of this place this program wrote; else the first name when it is free;
    // else a name of its own. A file taken from another's end keeps its lines until they are
    // sent: it is never written over, so that each line is in one file at every moment.
    auto mine =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.Folder == place.Folder && h.Own; });
    std::string name;
    int claimed = -1; // a new empty file of the name, locked, while it is not yet held
    if (mine != held_.end()) {
        name = mine->Name;
    } else {
        const int fd = ::openat(place.Fd, kKeptName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        struct stat st {};
        struct stat now {};
        if (fd >= 0 && LockNow(fd) && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
            ::fstatat(place.Fd, kKeptName, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, now)) {
            name = kKeptName;
            claimed = fd;
        } else {
            // Held by another running program, or kept by one that ended since: left to it or to
            // the next that takes it.
            if (fd >= 0)
                ::close(fd);
            name = NewName("TrapMailUnsent-", ".txt");
        }
    }
    file = place.Folder + "/" + name;
    const std::string temp = NewName(kTempStem, ".tmp");
    // Read back when the file is let go of and must be entered in a ledger.
    const int fd = ::openat(place.Fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    auto fail = [&](int e) {
        error = fmt::format("Cannot write {}: {}", file, plat::fileCause(fd < 0 ? place.Folder : file, e));
        if (fd >= 0) {
            ::unlinkat(place.Fd, temp.c_str(), 0);
            ::close(fd);
        }
        if (claimed >= 0) {
            ::unlinkat(place.Fd, name.c_str(), 0);
            ::close(claimed);
        }
        return false;
    };
    // Locked before it is in place: no other program can take it in between.
    std::uint64_t size = 0;
    std::size_t lines = 0;
    if (fd < 0 || ::fchmod(fd, 0600) != 0 || ::flock(fd, LOCK_EX) != 0 || !fill(fd, size, lines) || ::fsync(fd) != 0)
        return fail(errno);
    if (::renameat(place.Fd, temp.c_str(), place.Fd, name.c_str()) != 0)
        return fail(errno);
    ::fsync(place.Fd);
    syncs_ += 2;
    synced_ = appends_;
    if (claimed >= 0)
        ::close(claimed);
    // A new file: the one it replaced (the same name) is let go of by the caller, with the others
    // whose lines it holds.
    Held held{place.Folder, name, fd, {}, true};
    held.Serial = ++serials_;
    held.End = size;
    held.Lines = lines;
    held_.push_back(std::move(held));
    return true;
}

bool TrapMailSpool::EnterInLedger(const Held& held, const std::vector<Place>& places, std::string& error)
{
    for (const Place& p : places) {
        if (p.Fd < 0)
            continue;
        const int lock = ::openat(p.Fd, kLedgerLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0) {
            error = plat::fileCause(p.Folder + "/" + kLedgerLockName, errno);
            continue;
        }
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {}
        // Entries whose file is gone or changed are dropped; the others stay.
        std::string text;
        std::string kept;
        const int fd = ::openat(p.Fd, kLedgerName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        std::string readError;
        if (fd >= 0 && ReadOpen(fd, kMaxLedgerBytes, text, readError)) {
            for (const std::string& line : trapmail::parseUnsentMail(text)) {
                long long size = 0, seconds = 0;
                long nanoseconds = 0;
                int used = 0;
                if (std::sscanf(line.c_str(), "%lld %lld.%ld %*16s %n", &size, &seconds, &nanoseconds, &used) < 3 ||
                    used <= 0)
                    continue;
                struct stat st {};
                if (::lstat(line.c_str() + used, &st) == 0 && st.st_size == size && st.st_mtim.tv_sec == seconds &&
                    st.st_mtim.tv_nsec == nanoseconds && line != held.Identity)
                    kept += line + "\n";
            }
        }
        if (fd >= 0)
            ::close(fd);
        kept += held.Identity + "\n";
        std::string writeError;
        const bool written = plat::writeFileAtomic(p.Folder + "/" + kLedgerName, kept, &writeError, plat::kPrivateFile);
        ::close(lock);
        if (written)
            return true;
        error = writeError;
    }
    if (error.empty())
        error = "no place to keep the ledger";
    return false;
}

bool TrapMailSpool::LetGo(const Held& kept, const std::vector<Place>& places, std::string& error)
{
    Held held = kept;
    const std::string path = held.Folder + "/" + held.Name;
    int removeError = 0;
    const int dir = ::open(held.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        removeError = errno;
    } else {
        struct stat mine {};
        struct stat now {};
        if (::fstat(held.Fd, &mine) != 0 || ::fstatat(dir, held.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(mine, now)) {
            // Gone, or another file in its place: nothing of it is left to be read.
            ::close(dir);
            return true;
        }
        if (::unlinkat(dir, held.Name.c_str(), 0) == 0) {
            ::fsync(dir);
            ::close(dir);
            return true;
        }
        removeError = errno;
        // Not removed: emptied, it holds nothing to be read again.
        const int w = ::openat(dir, held.Name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat wst {};
        const bool emptied =
            w >= 0 && ::fstat(w, &wst) == 0 && SameFile(wst, mine) && ::ftruncate(w, 0) == 0 && ::fsync(w) == 0;
        if (w >= 0)
            ::close(w);
        ::close(dir);
        if (emptied)
            return true;
    }
    // Lines were appended to it, or sent from it, since it was read: a ledger entry names it as it
    // is now.
    if (struct stat st{}; ::fstat(held.Fd, &st) == 0)
        held.Identity = IdentityOf(st, ContentDigest(held.Fd), path);
    std::string ledgerError;
    if (EnterInLedger(held, places, ledgerError))
        return true;
    error = fmt::format("{} can be neither removed ({}), emptied nor entered as taken ({}): its lines, sent or kept "
                        "elsewhere, may be sent again",
                        path, plat::fileCause(path, removeError), ledgerError);
    return false;
}

bool TrapMailSpool::Append(std::string_view text, std::size_t lines, std::string& error)
{
    const auto mine = std::find_if(held_.rbegin(), held_.rend(), [](const Held& h) { return h.Own; });
    if (mine == held_.rend()) {
        error = "no file of its own";
        return false;
    }
    ++appends_;
    // After its last whole line, whatever a failed write left behind it.
    std::uint64_t at = mine->End;
    for (std::string_view rest = text; !rest.empty();) {
        const ssize_t n = ::pwrite(mine->Fd, rest.data(), rest.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int cause = n < 0 ? errno : ENOSPC;
            const std::string path = mine->Folder + "/" + mine->Name;
            error = fmt::format("Cannot write {}: {}", path, plat::fileCause(path, cause));
            // No part of a line stays behind the last whole one, where it can.
            (void)::ftruncate(mine->Fd, static_cast<off_t>(mine->End));
            return false;
        }
        at += static_cast<std::uint64_t>(n);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    mine->End = at;
    mine->Lines += lines;
    return true;
}

bool TrapMailSpool::Sync(std::string& error)
{
    std::uint64_t upTo = 0;
    const int fd = SyncTarget(upTo);
    if (fd < 0)
        return true;
    const bool ok = ::fdatasync(fd) == 0;
    const int e = errno;
    ::close(fd);
    Synced(upTo, ok);
    if (!ok) {
        const auto mine = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.Own; });
        const std::string path = mine == held_.end() ? std::string("the file") : mine->Folder + "/" + mine->Name;
        error = fmt::format("Cannot write {}: {}", path, plat::fileCause(path, e));
    }
    return ok;
}

int TrapMailSpool::SyncTarget(std::uint64_t& upTo)
{
    if (synced_ >= appends_)
        return -1;
    const auto mine = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.Own; });
    if (mine == held_.end())
        return -1;
    ++syncs_;
    upTo = appends_;
    return ::fcntl(mine->Fd, F_DUPFD_CLOEXEC, 0);
}

void TrapMailSpool::Synced(std::uint64_t upTo, bool ok)
{
    if (ok)
        synced_ = std::max(synced_, upTo);
}

TrapMailKept TrapMailSpool::Keep(std::string_view more, std::size_t moreLines, bool mayUseFallback, bool moveHeld)
{
    // The files whose lines move: from the first that is this program's own or still holds sent
    // lines on, so that the lines pending keep their order (the file written goes after them).
    const std::size_t before = held_.size();
    const std::size_t first = static_cast<std::size_t>(
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return moveHeld && (h.Own || h.Dirty); }) -
        held_.begin());
    TrapMailKept kept;
    kept.Lines = moreLines;
    for (std::size_t i = first; i < before; ++i)
        kept.Lines += held_[i].Lines;
    std::vector<Place> places = OpenPlaces(kept.Lines > 0);
    if (kept.Lines > 0) {
        // What moves, read a piece at a time, then `more`.
        auto fill = [&](int fd, std::uint64_t& size, std::size_t& lines) {
            std::string piece;
            auto flush = [&] {
                if (!WriteAll(fd, piece))
                    return false;
                size += piece.size();
                piece.clear();
                return true;
            };
            for (std::size_t i = first; i < before; ++i) {
                const Held& h = held_[i];
                PartLines read(h.Fd, h.Begin, h.End, !h.Own);
                for (std::string line; read.Next(line);) {
                    piece += line;
                    piece += '\n';
                    ++lines;
                    if (piece.size() >= 256 * 1024 && !flush())
                        return false;
                }
                if (!read.Error.empty()) {
                    errno = EIO;
                    return false;
                }
            }
            piece += more;
            lines += moreLines;
            return flush();
        };
        // The place of this program's own file first, while it takes them: lines that move from
        // one file to another are in both for a moment.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < places.size(); ++i)
            if (places[i].Fd >= 0 && std::any_of(held_.begin(), held_.end(),
                                                 [&](const Held& h) { return h.Own && h.Folder == places[i].Folder; }))
                order.push_back(i);
        for (std::size_t i = 0; i < places.size(); ++i)
            if ((i == 0 || mayUseFallback) && std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
        for (std::size_t i : order) {
            if (!kept.File.empty())
                break;
            std::string file, error;
            if (places[i].Fd < 0)
                kept.Failures.push_back(places[i].Problem);
            else if (WriteOwn(places[i], fill, file, error))
                kept.File = file;
            else
                kept.Failures.push_back(error);
        }
        if (kept.File.empty()) {
            // Kept nowhere: what the held files hold stays where it is.
            ClosePlaces(places);
            return kept;
        }
        kept.Lines = held_.back().Lines;
    }
    // Those whose lines moved go (the one the new file replaced of the same name included).
    for (std::size_t i = first; i < before; ++i)
        held_[i].Serial = 0;
    ClosePlaces(places);
    LetGoWhere([](const Held& h) { return h.Serial == 0; }, kept.Stuck);
    return kept;
}

void TrapMailSpool::LetGoWhere(const std::function<bool(const Held&)>& which, std::vector<std::string>& stuck)
{
    if (std::none_of(held_.begin(), held_.end(), which))
        return;
    std::vector<Place> places = OpenPlaces(false);
    std::vector<Held> still;
    for (const Held& h : held_) {
        if (!which(h)) {
            still.push_back(h);
            continue;
        }
        std::string error;
        if (!LetGo(h, places, error))
            stuck.push_back(error);
        ::close(h.Fd);
    }
    held_ = std::move(still);
    ClosePlaces(places);
}

std::size_t TrapMailSpool::Lines() const
{
    std::size_t lines = 0;
    for (const Held& h : held_)
        lines += h.Lines;
    return lines;
}

std::size_t TrapMailSpool::OwnLines() const
{
    std::size_t lines = 0;
    for (const Held& h : held_)
        if (h.Own)
            lines += h.Lines;
    return lines;
}

bool TrapMailSpool::HasOwn() const
{
    return std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.Own; });
}

namespace {

// The lines of one send: the files' parts (descriptors of its own), then lines in memory.
class PartsReader final : public trapmail::MailSource {
public:
    struct Source {
        int Fd = -1;
        std::uint64_t Begin = 0, End = 0;
        bool Filtered = false;
    };
    PartsReader(std::vector<Source> parts, std::vector<std::string> after)
        : parts_(std::move(parts)), after_(std::move(after))
    {
        seek({});
    }
    ~PartsReader() override
    {
        for (const Source& p : parts_)
            ::close(p.Fd);
    }
    PartsReader(const PartsReader&) = delete;
    PartsReader& operator=(const PartsReader&) = delete;

    bool next(std::string& line) override
    {
        while (at_.part < parts_.size()) {
            if (read_->Next(line)) {
                at_.offset = read_->Offset();
                ++at_.lines;
                ++at_.partLines;
                return true;
            }
            if (!read_->Error.empty()) {
                failure_ = read_->Error;
                return false;
            }
            seek({at_.lines, at_.part + 1, 0, 0});
        }
        if (at_.offset >= after_.size())
            return false;
        line = after_[at_.offset++];
        ++at_.lines;
        ++at_.partLines;
        return true;
    }
    trapmail::MailPosition where() const override { return at_; }
    void seek(const trapmail::MailPosition& at) override
    {
        at_ = at;
        read_.reset();
        if (at_.part < parts_.size()) {
            const Source& p = parts_[at_.part];
            if (at_.partLines == 0)
                at_.offset = p.Begin;
            read_ = std::make_unique<PartLines>(p.Fd, at_.offset, p.End, p.Filtered);
        }
    }
    std::string failure() const override { return failure_; }

private:
    std::vector<Source> parts_;
    std::vector<std::string> after_;
    trapmail::MailPosition at_;
    std::unique_ptr<PartLines> read_;
    std::string failure_;
};

// Gives the file's bytes [from, to) back to the file system: read as NUL bytes from then on (synced
// by the caller).
bool MakeHole(int fd, std::uint64_t from, std::uint64_t to)
{
    if (to <= from)
        return true;
    if (plat::testHook("ORV_NO_HOLES")) {
        errno = EOPNOTSUPP;
        return false;
    }
    return ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                       static_cast<off_t>(to - from)) == 0;
}

// A journal whose lines are this few behind a gap of sent ones is written anew after a send.
constexpr std::uint64_t kCompactBytes = 1024 * 1024;

} // namespace

std::unique_ptr<trapmail::MailSource> TrapMailSpool::Open(std::vector<std::string> after, SendTable* table)
{
    std::vector<PartsReader::Source> parts;
    if (table != nullptr)
        *table = {};
    for (const Held& h : held_) {
        const int fd = ::fcntl(h.Fd, F_DUPFD_CLOEXEC, 0);
        parts.push_back({fd, h.Begin, h.End, !h.Own});
        if (table != nullptr)
            table->Parts.push_back({h.Serial, h.Lines});
    }
    if (table != nullptr)
        table->MemoryLines = after.size();
    return std::make_unique<PartsReader>(std::move(parts), std::move(after));
}

std::size_t TrapMailSpool::Sent(SendTable& table, const trapmail::MailPosition& at, std::vector<std::string>& stuck,
                                std::vector<int>& toSync)
{
    if (at.lines <= table.Marked)
        return 0;
    std::size_t fileLines = 0;
    for (const Part& p : table.Parts)
        fileLines += p.Lines;
    // The files held hold the lines pending in the send's order (none is taken, and none written
    // anew but here, while it runs): the lines newly taken are the first of them.
    std::size_t drop = std::min(at.lines, fileLines) - std::min(table.Marked, fileLines);
    const std::size_t fromMemory =
        at.lines > std::max(table.Marked, fileLines) ? at.lines - std::max(table.Marked, fileLines) : 0;
    table.Marked = at.lines;
    // Where the send stands, in a file it read that is still held as it read it.
    const std::uint64_t atSerial = at.part < table.Parts.size() ? table.Parts[at.part].Serial : 0;
    bool letGo = false;
    bool rewrite = false;
    for (Held& h : held_) {
        if (drop == 0)
            break;
        if (h.Lines == 0)
            continue;
        const std::size_t n = std::min(drop, h.Lines);
        std::uint64_t to = h.End;
        if (n == h.Lines && !h.Own) {
            // Every line of a taken file is sent: it goes.
            h.Lines = 0;
            h.Serial = 0;
            letGo = true;
            drop -= n;
            continue;
        }
        if (n < h.Lines) {
            if (h.Serial == atSerial) {
                to = at.offset;
            } else {
                PartLines read(h.Fd, h.Begin, h.End, !h.Own);
                std::string line;
                for (std::size_t i = 0; i < n && read.Next(line); ++i) {}
                to = read.Offset();
            }
        }
        if (!MakeHole(h.Fd, h.Begin, to)) {
            h.Dirty = true;
            rewrite = true;
        } else if (const int fd = ::fcntl(h.Fd, F_DUPFD_CLOEXEC, 0); fd >= 0) {
            toSync.push_back(fd);
        }
        h.Begin = std::max(h.Begin, to);
        h.Lines -= n;
        drop -= n;
    }
    // A taken file with no line to send (what it held was no line, or its lines were sent before
    // its program ended) goes once a mail has gone.
    for (Held& h : held_)
        if (!h.Own && h.Lines == 0) {
            h.Serial = 0;
            letGo = true;
        }
    if (letGo)
        LetGoWhere([](const Held& h) { return h.Serial == 0; }, stuck);
    if (rewrite) {
        // No hole: the lines still pending are written anew now, without those sent, so that no
        // line the server took is in a file when this program ends.
        TrapMailKept kept = Keep({}, 0, true, true);
        stuck.insert(stuck.end(), kept.Stuck.begin(), kept.Stuck.end());
    }
    return fromMemory;
}

bool TrapMailSpool::Settle()
{
    bool rewrite = false;
    for (const Held& h : held_) {
        rewrite = rewrite || h.Dirty;
        if (!h.Own || h.Begin == 0)
            continue;
        // All sent: it goes (with nothing pending no file is left); else, when few lines are left
        // behind a long gap, they are written anew.
        rewrite = rewrite || h.Begin >= h.End || h.End - h.Begin <= kCompactBytes;
    }
    return rewrite;
}

} // namespace netmgr
