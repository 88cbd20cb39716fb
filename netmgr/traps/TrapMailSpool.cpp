#include "TrapMailSpool.h"

#include "TrapMail.h"

#include <plat/FileCause.h>
#include <plat/Paths.h>
#include <plat/TestHooks.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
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

std::uint32_t KeptRecords::At(std::size_t i) const
{
    const std::size_t at = first_ + i;
    return (*blocks_[at / kBlock])[at % kBlock];
}

void KeptRecords::Add(std::uint32_t entry)
{
    const std::size_t at = first_ + count_;
    if (at == blocks_.size() * kBlock)
        blocks_.push_back(std::make_shared<Block>());
    (*blocks_[at / kBlock])[at % kBlock] = entry;
    ++count_;
}

void KeptRecords::DropFront(std::size_t n)
{
    n = std::min(n, count_);
    first_ += n;
    count_ -= n;
    const std::size_t unused = count_ == 0 ? blocks_.size() : first_ / kBlock;
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(unused));
    first_ = count_ == 0 ? 0 : first_ % kBlock;
}

void KeptRecords::KeepFirst(std::size_t n)
{
    if (n >= count_)
        return;
    count_ = n;
    blocks_.resize((first_ + count_ + kBlock - 1) / kBlock);
    // The entries after them are written again: not in a block a reader shares.
    if (!blocks_.empty() && blocks_.back().use_count() > 1)
        blocks_.back() = std::make_shared<Block>(*blocks_.back());
}

KeptRecords KeptRecords::First(std::size_t n) const
{
    KeptRecords first = *this;
    first.KeepFirst(n);
    return first;
}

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
        using trapmail::counted;
        std::vector<std::string> parts;
        if (nulBytes > 0)
            parts.push_back(counted(nulBytes, "NUL byte", "NUL bytes"));
        if (torn > 0)
            parts.push_back(counted(torn, "part", "parts") + " of a line cut off by them");
        if (noText > 0)
            parts.push_back(counted(noText, "line", "lines") + " with bytes that are no text");
        if (tooLong > 0)
            parts.push_back(counted(tooLong, "line", "lines") +
                            fmt::format(" longer than {} bytes", TrapMailSpool::kMaxKeptLineBytes));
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

// How many zero bytes `text` begins with (a block at a time).
std::size_t LeadingZeros(std::string_view text)
{
    static const char zeros[4096] = {};
    std::size_t n = 0;
    while (n + sizeof zeros <= text.size() && std::memcmp(text.data() + n, zeros, sizeof zeros) == 0)
        n += sizeof zeros;
    const std::size_t first = text.find_first_not_of('\0', n);
    return first == std::string_view::npos ? text.size() : first;
}

// Where the first byte other than zero lies in the file's bytes [from, to) (holes passed over
// without reading them); `to` when there is none.
std::uint64_t FirstData(int fd, std::uint64_t from, std::uint64_t to)
{
    std::vector<char> buffer(64 * 1024);
    for (std::uint64_t at = from; at < to;) {
        const off_t data = ::lseek(fd, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            return to;
        if (data > static_cast<off_t>(at))
            at = static_cast<std::uint64_t>(data);
        if (at >= to)
            return to;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
        ssize_t n = -1;
        do
            n = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return at;
        if (n == 0)
            return to;
        const std::size_t zeros = LeadingZeros(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        if (zeros < static_cast<std::size_t>(n))
            return at + zeros;
        at += static_cast<std::uint64_t>(n);
    }
    return to;
}

// The header of every file the store writes: where its pending lines begin (hexadecimal), and a
// check of that number. Its first byte is none a line of text holds, so that no file of an
// earlier version reads as one, and an earlier version reads it as no line of the mail. It is
// always written whole, in place: it stays within one block of the disk.
constexpr std::string_view kHeaderStart = "\x01TrapMailUnsent pending from ";
constexpr std::size_t kHeaderBytes = kHeaderStart.size() + 16 + 7 + 8 + 1;

std::uint32_t HeaderCheck(std::uint64_t begin)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (int i = 0; i < 8; ++i) {
        h ^= (begin >> (8 * i)) & 0xff;
        h *= 0x100000001b3ULL;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string HeaderText(std::uint64_t begin)
{
    return fmt::format("{}{:016x} check {:08x}\n", kHeaderStart, begin, HeaderCheck(begin));
}

enum class HeaderState { None, Valid, Damaged };

// What a kept file of `size` bytes says of where its pending lines begin: Valid with `begin`; None
// for a file without a header (a file of an earlier version: its lines begin where the zeros at its
// start end); Damaged when its header cannot be read as the store writes it, or names no place where
// a line begins: within the header, inside a line (the part of one the file ends in too), or past
// the file's end where lines follow the header, which the store never records (RecordSent).
// Nothing says which of such a file's lines were sent: it is named and left as it is. A file cut
// below the place its header names (by another hand) where it held the zeros of the lines sent, or
// inside its header, holds nothing pending: Valid, with nothing after `begin`.
HeaderState ReadHeader(int fd, std::uint64_t size, std::uint64_t& begin)
{
    begin = 0;
    char text[kHeaderBytes + 1] = {};
    ssize_t n = -1;
    do
        n = ::pread(fd, text, kHeaderBytes, 0);
    while (n < 0 && errno == EINTR);
    const std::string_view read(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!read.empty() && read.size() == size && size < kHeaderBytes && read.find('\n') == std::string_view::npos &&
        read.substr(0, kHeaderStart.size()) == kHeaderStart.substr(0, std::min(read.size(), kHeaderStart.size()))) {
        begin = size;
        return HeaderState::Valid;
    }
    if (read.size() < kHeaderStart.size() || !read.starts_with(kHeaderStart))
        return HeaderState::None;
    std::uint64_t at = 0;
    std::uint32_t check = 0;
    const std::string_view number = read.substr(kHeaderStart.size());
    const auto [end, ec] =
        std::from_chars(number.data(), number.data() + std::min<std::size_t>(number.size(), 16), at, 16);
    if (read.size() != kHeaderBytes || ec != std::errc{} || end != number.data() + 16 ||
        read.substr(kHeaderStart.size() + 16, 7) != " check " || read.back() != '\n')
        return HeaderState::Damaged;
    const std::string_view checkText = read.substr(kHeaderStart.size() + 23, 8);
    const auto [checkEnd, checkEc] = std::from_chars(checkText.data(), checkText.data() + 8, check, 16);
    if (checkEc != std::errc{} || checkEnd != checkText.data() + 8 || check != HeaderCheck(at) || at < kHeaderBytes)
        return HeaderState::Damaged;
    if (at > size) {
        if (FirstData(fd, kHeaderBytes, size) < size)
            return HeaderState::Damaged;
        begin = at;
        return HeaderState::Valid;
    }
    begin = at;
    if (begin > kHeaderBytes) {
        // A line begins there: after the end of one, or after the zeros of the lines sent.
        char before = 0;
        do
            n = ::pread(fd, &before, 1, static_cast<off_t>(begin - 1));
        while (n < 0 && errno == EINTR);
        if (n != 1 || (before != '\n' && before != '\0'))
            return HeaderState::Damaged;
    }
    return HeaderState::Valid;
}

// Why a kept file is not one the store takes: "" when it is the user's own regular file with one
// name.
std::string Refusal(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return "it is a link";
    if (!S_ISREG(st.st_mode)) {
        const char* kind = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a pipe"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "of another kind";
        return fmt::format("not a regular file: {}", kind);
    }
    if (st.st_uid != ::getuid())
        return fmt::format("it belongs to another user, uid {}", st.st_uid);
    if (st.st_nlink != 1)
        return fmt::format("a hard link: the file has {} names", st.st_nlink);
    return {};
}

// True while the open file is still the user's own with one name: only then may the store change
// what it holds (a hole, emptied), where another name of it would show the change.
bool OnlyName(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink == 1;
}

// What the store knows of one record of a kept file (a line with its line end, or what a read
// passes over up to one): a digest of its bytes, its lowest bit set for one that is no line. A
// record that another hand changed reads otherwise (but once in two thousand million).
std::uint32_t RecordEntry(std::uint64_t digest, bool line)
{
    return (static_cast<std::uint32_t>(digest ^ (digest >> 32)) & ~1U) | (line ? 0U : 1U);
}

// The entries of the records of `text` (whole lines, as the store writes them), appended to `to`.
void AddRecords(std::string_view text, KeptRecords& to)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        to.Add(RecordEntry(Digest(text.substr(at, end - at)), true));
        at = end;
    }
}

// The lines of a kept file from `from` (where its pending lines begin) to `to`, read a piece at a
// time. Holes and zeros there, whatever their length, are lines sent before (made so after the
// place was recorded, or the record of a file without a header), passed over silently. A part
// read `filtered` is one another program may have left: what no program of the user writes there
// is skipped and counted in `Junk`, costing only itself: a run of NUL bytes between lines (with
// the part of a line before it, which the run cut off), a line with bytes that are no text, a line
// longer than any the programs write, and a closing line an earlier version kept (a mail's, no
// line of its body). A part of this program's own is read as it wrote it. Bytes after the last
// line end are part of a line whose writer ended before it wrote the rest, never synced, no line
// (`TornBytes` of them).
//
// Each record read is entered in `Collect` when given. Given what the store knows of the records
// from `from` on (`expect`, from entry `first`), a record is read only while it is what the store
// read there before: the first that is not (another hand changed the file), or a file that ends
// before them, ends the reading (`Changed`), and the reading ends after the last of them.
class PartLines {
public:
    PartLines(int fd, std::uint64_t from, std::uint64_t to, bool filtered, const KeptRecords* expect = nullptr,
              std::size_t first = 0)
        : Records(first), fd_(fd), to_(to), start_(from), filtered_(filtered), expect_(expect)
    {}

    // The next line; false at the end of the part, or when it cannot be read (Error).
    bool Next(std::string& line)
    {
        for (;;) {
            if ((expect_ != nullptr && Records >= expect_->Size()) || Offset() >= Until)
                return false;
            const std::size_t nl = buf_.find('\n', pos_);
            if (nl != std::string::npos) {
                const std::string_view record(buf_.data() + pos_, nl - pos_);
                const std::uint64_t digest = Digest(std::string_view(buf_.data() + pos_, nl + 1 - pos_), partial_);
                bool isLine = false;
                if (overlong_)
                    ++Junk.tooLong;
                else
                    isLine = Record(record, line);
                const std::uint32_t entry = RecordEntry(digest, isLine);
                if (expect_ != nullptr && expect_->At(Records) != entry) {
                    Changed = true;
                    return false;
                }
                if (First == kNone)
                    First = start_ + pos_ - partialBytes_;
                pos_ = nl + 1;
                overlong_ = false;
                partial_ = kDigestStart;
                partialBytes_ = 0;
                ++Records;
                if (Collect != nullptr)
                    Collect->Add(entry);
                if (isLine) {
                    ++Lines;
                    return true;
                }
                continue;
            }
            const std::uint64_t have = start_ + buf_.size();
            if (have >= to_) {
                const std::string_view rest(buf_.data() + pos_, buf_.size() - pos_);
                if (expect_ != nullptr && Records < expect_->Size()) {
                    Changed = true;
                } else if (overlong_) {
                    ++Junk.tooLong;
                } else if (rest.find_first_not_of('\0') != std::string_view::npos) {
                    TornBytes = rest.size();
                    TornDigest = Digest(rest);
                }
                return false;
            }
            // The start of a line stays; what was read before it goes.
            buf_.erase(0, pos_);
            start_ += pos_;
            pos_ = 0;
            if (buf_.size() > TrapMailSpool::kMaxKeptLineBytes) {
                overlong_ = true;
                partial_ = Digest(buf_, partial_);
                partialBytes_ += buf_.size();
                start_ += buf_.size();
                buf_.clear();
            }
            if (leading_ && buf_.empty()) {
                // Holes are passed over without reading them.
                const off_t data = ::lseek(fd_, static_cast<off_t>(have), SEEK_DATA);
                if (data < 0 && errno == ENXIO) {
                    start_ = to_;
                    continue;
                }
                if (data > static_cast<off_t>(have)) {
                    start_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(data), to_);
                    continue;
                }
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
            if (leading_) {
                // The zeros before the first line go as they are read, whatever their length.
                const std::size_t zeros = LeadingZeros(buf_);
                buf_.erase(0, zeros);
                start_ += zeros;
                leading_ = buf_.empty();
            }
        }
    }

    // Where the next line starts.
    std::uint64_t Offset() const { return start_ + pos_ - partialBytes_; }

    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    KeptJunk Junk;
    std::size_t TornBytes = 0;
    std::uint64_t TornDigest = kDigestStart;
    std::string Error;
    std::function<void(std::string_view)> OnBytes; // every byte read, once, in order
    KeptRecords* Collect = nullptr;
    std::size_t Records = 0;     // records read (from `first`)
    std::size_t Lines = 0;       // lines among them
    std::uint64_t First = kNone; // where the first record read begins
    std::uint64_t Until = kNone; // the reading ends at the first record from here on
    bool Changed = false;

private:
    static constexpr std::size_t kPiece = 128 * 1024;

    bool Record(std::string_view record, std::string& line)
    {
        if (!filtered_) {
            line.assign(record);
            return true;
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
    const KeptRecords* expect_;
    bool leading_ = true;                  // nothing but zeros read yet: lines sent before
    bool overlong_ = false;                // the line being read is past the bound (what it holds is dropped)
    std::uint64_t partial_ = kDigestStart; // the digest of what was dropped of that line
    std::uint64_t partialBytes_ = 0;       // and how much
    std::string buf_;
    std::size_t pos_ = 0;
};

// The digest of what a kept file holds from where its pending lines begin on, read in pieces, as
// its taking reads it.
std::uint64_t ContentDigest(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return kDigestStart;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t digest = kDigestStart;
    std::uint64_t begin = 0;
    ReadHeader(fd, size, begin);
    PartLines lines(fd, begin, size, false);
    lines.OnBytes = [&](std::string_view piece) { digest = Digest(piece, digest); };
    for (std::string line; lines.Next(line);) {}
    return digest;
}

// The digest of the file's bytes [from, to); false when it holds fewer.
bool DigestOf(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t& digest)
{
    digest = kDigestStart;
    std::vector<char> buffer(64 * 1024);
    for (std::uint64_t at = from; at < to;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
        const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        digest = Digest(std::string_view(buffer.data(), static_cast<std::size_t>(n)), digest);
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Where the first line end at or after `from` lies (before `to`); `to` when there is none.
std::uint64_t LineEnd(int fd, std::uint64_t from, std::uint64_t to)
{
    std::vector<char> buffer(64 * 1024);
    for (std::uint64_t at = from; at < to;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
        const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return to;
        if (const void* nl = std::memchr(buffer.data(), '\n', static_cast<std::size_t>(n)))
            return at + static_cast<std::uint64_t>(static_cast<const char*>(nl) - buffer.data());
        at += static_cast<std::uint64_t>(n);
    }
    return to;
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long a file written anew keeps what it replaced open, for a hand that was appending to it.
constexpr std::int64_t kFormerMs = 2000;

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
    for (const Held& h : held_) {
        ::close(h.Fd);
        if (h.Former >= 0)
            ::close(h.Former);
    }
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
            bool writable;
        };
        std::vector<Found> found;
        for (const std::string& name : names) {
            const std::string path = place.Folder + "/" + name;
            if (std::any_of(held_.begin(), held_.end(),
                            [&](const Held& h) { return h.Folder == place.Folder && h.Name == name; }))
                continue;
            auto refuse = [&](const std::string& why) {
                Say(problems, fmt::format("{} is not taken ({}), and is left as it is", path, why));
            };
            // What it is, before it is opened (a device or a pipe is never opened), and again once
            // it is: the file read is the file checked.
            struct stat st {};
            if (::fstatat(place.Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    Say(problems, fmt::format("{} cannot be read ({}), and is left as it is", path,
                                              plat::fileCause(path, errno)));
                continue;
            }
            if (const std::string why = Refusal(st); !why.empty()) {
                refuse(why);
                continue;
            }
            // Left as it is by this program, once another hand changed it while it held it.
            if (left_.count(fmt::format("{} {}", path, static_cast<unsigned long long>(st.st_ino))) != 0)
                continue;
            // Written to as well, where it may be: the lines a send carries are marked in it.
            constexpr int kOpen = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
            int fd = ::openat(place.Fd, name.c_str(), O_RDWR | kOpen);
            const bool writable = fd >= 0;
            if (fd < 0)
                fd = ::openat(place.Fd, name.c_str(), O_RDONLY | kOpen);
            if (fd < 0) {
                if (errno == ELOOP)
                    refuse("it is a link");
                else if (errno != ENOENT)
                    Say(problems, fmt::format("{} cannot be read ({}), and is left as it is", path,
                                              plat::fileCause(path, errno)));
                continue;
            }
            struct stat now {};
            if (::fstat(fd, &st) != 0) {
                Say(problems, fmt::format("{} cannot be read ({}), and is left as it is", path, ErrorText(errno)));
                ::close(fd);
            } else if (const std::string why = Refusal(st); !why.empty()) {
                refuse(why);
                ::close(fd);
            } else if (!LockNow(fd) || ::fstatat(place.Fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
                       !SameFile(st, now) || ::fstat(fd, &st) != 0 || st.st_size == 0) {
                // Another running program's, replaced meanwhile, or empty.
                ::close(fd);
            } else {
                found.push_back({name, fd, st, writable});
            }
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return std::tie(a.st.st_mtim.tv_sec, a.st.st_mtim.tv_nsec, a.name) <
                   std::tie(b.st.st_mtim.tv_sec, b.st.st_mtim.tv_nsec, b.name);
        });
        for (const Found& f : found) {
            Held held;
            if (!Load(place, f.name, f.fd, f.st, f.writable, ledger, places, problems, held)) {
                ::close(f.fd);
                continue;
            }
            lines += held.Lines;
            taken.push_back(std::move(held));
        }
    }
    ClosePlaces(places);
    // After the files taken before, before this program's own.
    const auto own = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.Own; });
    held_.insert(own, taken.begin(), taken.end());
    return lines;
}

bool TrapMailSpool::Load(const Place& place, const std::string& name, int fd, const struct stat& st, bool writable,
                         const std::set<std::string>& ledger, const std::vector<Place>& places,
                         std::vector<std::string>* problems, Held& held)
{
    const std::string path = place.Folder + "/" + name;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t begin = 0;
    const HeaderState header = ReadHeader(fd, size, begin);
    if (header == HeaderState::Damaged) {
        Say(problems, fmt::format("{} is not taken (its record of where its pending lines begin is damaged), "
                                  "and is left as it is",
                                  path));
        return false;
    }
    // Counted, not kept: a send reads the lines again, a piece at a time, as they are read here.
    KeptRecords records;
    PartLines read(fd, begin, size, true);
    read.Collect = &records;
    std::uint64_t digest = kDigestStart;
    // The digest of the content only where a ledger entry may name the file.
    if (std::any_of(ledger.begin(), ledger.end(), [&](const std::string& e) { return e.ends_with(" " + path); }))
        read.OnBytes = [&](std::string_view piece) { digest = Digest(piece, digest); };
    std::size_t count = 0;
    for (std::string line; read.Next(line);)
        ++count;
    if (!read.Error.empty()) {
        Say(problems, fmt::format("{} cannot be read ({}), and is left as it is", path, read.Error));
        return false;
    }
    const std::string identity = IdentityOf(st, digest, path);
    if (ledger.count(identity) != 0) {
        Say(problems, path + " was sent already: it could not be removed, and is not read again");
        return false;
    }
    if (!CanLetGo(place, name, places)) {
        Say(problems, path + " is left unsent: once sent it could be neither removed, emptied nor entered "
                             "as taken, and would be sent again");
        return false;
    }
    held = Held{place.Folder, name, fd, identity, false};
    held.Serial = ++serials_;
    held.Begin = begin;
    held.End = read.Offset();
    held.Lines = count;
    held.Header = header == HeaderState::Valid;
    held.Writable = writable;
    held.Records = std::move(records);
    held.Data = read.First == PartLines::kNone ? held.End : read.First;
    // Below its pending lines: its header, then zeros (the lines sent, given back), or the lines
    // sent where no hole could be made.
    const std::uint64_t below = held.Header ? std::min<std::uint64_t>(kHeaderBytes, size) : 0;
    held.ZerosBelow = FirstData(fd, below, std::min(held.Data, size)) >= std::min(held.Data, size);
    held.SeenSize = size;
    held.SeenModified = st.st_mtim;
    held.SeenChanged = st.st_ctim;
    if (read.TornBytes > 0) {
        held.PartFrom = held.End;
        held.PartEnd = held.End + read.TornBytes;
        held.PartDigest = read.TornDigest;
    }
    if (read.Junk.Any())
        Say(problems, fmt::format("{} holds what no program of the user writes there: {}; skipped, not sent", path,
                                  read.Junk.Text()));
    if (read.TornBytes > 0)
        Say(problems, fmt::format("{} ends in part of a line ({}: its program ended while writing it); that "
                                  "part is not sent",
                                  path, trapmail::counted(read.TornBytes, "byte", "bytes") + " without a line end"));
    // A file of an earlier version gets a header: its pending lines in a file of the store's
    // own, under its name. Where it cannot, its sent lines become holes from its start.
    if (count > 0 && (!held.Header || !held.Writable)) {
        std::string error;
        if (!WriteAnew(place, held, error) && !held.Writable)
            Say(problems, fmt::format("{} cannot be written ({}): its lines go only whole, and those of a "
                                      "mail that carried only some of them may be sent again",
                                      path, error));
    }
    return true;
}

int TrapMailSpool::WriteNew(const Place& place, const std::string& name, const Fill& fill, const std::string& shown,
                            std::uint64_t& size, std::size_t& lines, KeptRecords& records, struct stat& written,
                            std::string& error)
{
    const std::string temp = NewName(kTempStem, ".tmp");
    const int fd = ::openat(place.Fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    auto fail = [&](int e) {
        error = fmt::format("Cannot write {}: {}", shown, plat::fileCause(fd < 0 ? place.Folder : shown, e));
        if (fd >= 0) {
            ::unlinkat(place.Fd, temp.c_str(), 0);
            ::close(fd);
        }
        return -1;
    };
    // Locked before it is in place: no other program can take it in between.
    size = kHeaderBytes;
    lines = 0;
    records = {};
    if (fd < 0 || ::fchmod(fd, 0600) != 0 || ::flock(fd, LOCK_EX) != 0 || !WriteAll(fd, HeaderText(kHeaderBytes)) ||
        !fill(fd, size, lines, records) || ::fsync(fd) != 0 || ::fstat(fd, &written) != 0)
        return fail(errno);
    // (What it is before it is in place, where no other hand reaches it.)
    if (::renameat(place.Fd, temp.c_str(), place.Fd, name.c_str()) != 0)
        return fail(errno);
    ::fsync(place.Fd);
    return fd;
}

bool TrapMailSpool::WriteOwn(const Place& place, const Fill& fill, std::string& file, std::string& error)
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
    std::uint64_t size = 0;
    std::size_t lines = 0;
    KeptRecords records;
    struct stat written {};
    const int fd = WriteNew(place, name, fill, file, size, lines, records, written, error);
    if (fd < 0) {
        if (claimed >= 0) {
            ::unlinkat(place.Fd, name.c_str(), 0);
            ::close(claimed);
        }
        return false;
    }
    syncs_ += 2;
    synced_ = appends_;
    if (claimed >= 0)
        ::close(claimed);
    // A new file: the one it replaced (the same name) is let go of by the caller, with the others
    // whose lines it holds.
    Held held{place.Folder, name, fd, {}, true};
    held.Serial = ++serials_;
    held.Written(fd, size, lines, std::move(records), written);
    held_.push_back(std::move(held));
    return true;
}

bool TrapMailSpool::WriteAnew(const Place& place, Held& held, std::string& error)
{
    const std::string path = held.Folder + "/" + held.Name;
    struct stat st {};
    if (::fstat(held.Fd, &st) != 0) {
        error = ErrorText(errno);
        return false;
    }
    // Its lines as they were counted (while they still are); its time kept, so that it keeps its
    // place among the others.
    const int old = held.Fd;
    // Where each record read was a line written as it stands, the new file's records are the same.
    bool same = false;
    auto fill = [&](int fd, std::uint64_t& size, std::size_t& lines, KeptRecords&) {
        std::string piece;
        PartLines read(old, held.Begin, held.End, true, &held.Records);
        for (std::string line; read.Next(line);) {
            piece += line;
            piece += '\n';
            ++lines;
            if (piece.size() >= 256 * 1024) {
                if (!WriteAll(fd, piece))
                    return false;
                size += piece.size();
                piece.clear();
            }
        }
        if (!read.Error.empty() || read.Changed) {
            errno = read.Changed ? EAGAIN : EIO;
            return false;
        }
        same = lines == held.Records.Size() && !read.Junk.Any();
        size += piece.size();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        return WriteAll(fd, piece) && ::futimens(fd, times) == 0;
    };
    std::uint64_t size = 0;
    std::size_t lines = 0;
    KeptRecords records;
    struct stat now {};
    // Still the file it took (a file put in its place meanwhile is another's to take).
    if (::fstatat(place.Fd, held.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, now)) {
        error = "replaced meanwhile";
        return false;
    }
    struct stat written {};
    const int fd = WriteNew(place, held.Name, fill, path, size, lines, records, written, error);
    if (fd < 0) {
        if (error.find(ErrorText(EAGAIN)) != std::string::npos)
            held.Changed = true; // another hand changed it while it was read: Check takes that in
        return false;
    }
    if (same) {
        records = held.Records;
    } else {
        PartLines read(fd, kHeaderBytes, size, true);
        read.Collect = &records;
        for (std::string line; read.Next(line);) {}
    }
    // What was appended after its last whole line, while it was counted or since, goes on after
    // them, to be taken in (Check); part of a line it ended in when it was counted does not.
    const std::uint64_t from = held.PartEnd > held.PartFrom && held.PartFrom == held.End ? held.PartEnd : held.End;
    held.Written(fd, size, lines, std::move(records), written);
    held.Former = old;
    held.FormerCopied = from;
    held.FormerSince = NowMs();
    FollowFormer(held);
    return true;
}

void TrapMailSpool::FollowFormer(Held& held)
{
    if (held.Former < 0)
        return;
    // Appended as another hand appends (at the end, whatever it is then), whole lines in one write,
    // so that neither writes into a line of the other; part of a line waits for its end.
    const int out = ::open(fmt::format("/proc/self/fd/{}", held.Fd).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool moved = false;
    std::string lines;
    for (std::vector<char> buffer(64 * 1024); out >= 0;) {
        const ssize_t n =
            ::pread(held.Former, buffer.data(), buffer.size(), static_cast<off_t>(held.FormerCopied + lines.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        lines.append(buffer.data(), static_cast<std::size_t>(n));
        const std::size_t last = lines.rfind('\n');
        if (last == std::string::npos && lines.size() <= kMaxKeptLineBytes)
            continue;
        const std::size_t whole = last == std::string::npos ? lines.size() : last + 1;
        if (!WriteAll(out, std::string_view(lines.data(), whole)))
            break;
        held.FormerCopied += whole;
        lines.erase(0, whole);
        moved = true;
    }
    if (out >= 0)
        ::close(out);
    if (moved) {
        ::fsync(held.Fd);
        held.Changed = true;
    } else if (NowMs() - held.FormerSince >= kFormerMs) {
        // Long enough for a hand that had it open to have written what it was writing.
        ::close(held.Former);
        held.Former = -1;
    }
}

void TrapMailSpool::Held::Written(int fd, std::uint64_t size, std::size_t lines, KeptRecords records,
                                  const struct stat& st)
{
    Fd = fd;
    Begin = kHeaderBytes;
    End = size;
    Lines = lines;
    Header = true;
    Writable = true;
    NoHoles = false;
    Records = std::move(records);
    Data = kHeaderBytes;
    ZerosBelow = true;
    Changed = false;
    PartFrom = PartEnd = 0;
    Seen(st);
}

bool TrapMailSpool::Held::Unchanged(const struct stat& st) const
{
    return static_cast<std::uint64_t>(st.st_size) == SeenSize && st.st_mtim.tv_sec == SeenModified.tv_sec &&
           st.st_mtim.tv_nsec == SeenModified.tv_nsec && st.st_ctim.tv_sec == SeenChanged.tv_sec &&
           st.st_ctim.tv_nsec == SeenChanged.tv_nsec;
}

void TrapMailSpool::Held::Seen(const struct stat& st)
{
    SeenSize = static_cast<std::uint64_t>(st.st_size);
    SeenModified = st.st_mtim;
    SeenChanged = st.st_ctim;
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
        const bool emptied = w >= 0 && ::fstat(w, &wst) == 0 && SameFile(wst, mine) && OnlyName(w) &&
                             ::ftruncate(w, 0) == 0 && ::fsync(w) == 0;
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
    struct stat before {};
    if (::fstat(mine->Fd, &before) != 0 || !mine->Unchanged(before))
        mine->Changed = true;
    // After its last whole line, whatever a failed write or a cut left behind it.
    if (mine->PartEnd > mine->PartFrom && mine->PartFrom == mine->End)
        (void)::ftruncate(mine->Fd, static_cast<off_t>(mine->End));
    mine->PartFrom = mine->PartEnd = 0;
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
    AddRecords(text, mine->Records);
    // Its state once written is this program's doing, unless it holds more than was written.
    struct stat after {};
    if (!mine->Changed && ::fstat(mine->Fd, &after) == 0 && static_cast<std::uint64_t>(after.st_size) == at)
        mine->Seen(after);
    else
        mine->Changed = true;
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
    // The files whose lines move: from the first that is this program's own on, so that the lines
    // pending keep their order (the file written goes after them).
    const std::size_t before = held_.size();
    const std::size_t first = static_cast<std::size_t>(
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return moveHeld && h.Own; }) - held_.begin());
    TrapMailKept kept;
    kept.Lines = moreLines;
    for (std::size_t i = first; i < before; ++i)
        kept.Lines += held_[i].Lines;
    std::vector<Place> places = OpenPlaces(kept.Lines > 0);
    if (kept.Lines > 0) {
        // What moves, read a piece at a time, then `more`.
        auto fill = [&](int fd, std::uint64_t& size, std::size_t& lines, KeptRecords& records) {
            std::string piece;
            auto flush = [&] {
                AddRecords(piece, records);
                if (!WriteAll(fd, piece))
                    return false;
                size += piece.size();
                piece.clear();
                return true;
            };
            for (std::size_t i = first; i < before; ++i) {
                const Held& h = held_[i];
                PartLines read(h.Fd, h.Begin, h.End, !h.Own, &h.Records);
                for (std::string line; read.Next(line);) {
                    piece += line;
                    piece += '\n';
                    ++lines;
                    if (piece.size() >= 256 * 1024 && !flush())
                        return false;
                }
                if (!read.Error.empty() || read.Changed) {
                    errno = read.Changed ? EAGAIN : EIO;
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
        if (h.Former >= 0)
            ::close(h.Former);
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
        KeptRecords Records; // what the store read there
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
                at_.records = read_->Records;
                ++at_.lines;
                ++at_.partLines;
                return true;
            }
            if (!read_->Error.empty()) {
                failure_ = read_->Error;
                return false;
            }
            // Another hand changed the file: this send ends with what it read before the change.
            if (read_->Changed)
                return false;
            seek({at_.lines, at_.part + 1, 0, 0, 0});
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
            if (at_.partLines == 0) {
                at_.offset = p.Begin;
                at_.records = 0;
            }
            read_ = std::make_unique<PartLines>(p.Fd, at_.offset, p.End, p.Filtered, &p.Records, at_.records);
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
// by the caller). Only in a file that has no other name.
bool MakeHole(int fd, std::uint64_t from, std::uint64_t to)
{
    if (to <= from)
        return true;
    if (plat::testHook("ORV_NO_HOLES")) {
        errno = EOPNOTSUPP;
        return false;
    }
    if (!OnlyName(fd)) {
        errno = EMLINK;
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
        parts.push_back({fd, h.Begin, h.End, !h.Own, h.Records});
        if (table != nullptr) {
            Part part;
            part.Serial = h.Serial;
            part.Begin = h.Begin;
            part.End = h.End;
            part.Lines = h.Lines;
            part.Records = h.Records.Size();
            part.SentTo = h.Begin;
            table->Parts.push_back(part);
        }
    }
    if (table != nullptr)
        table->MemoryLines = after.size();
    return std::make_unique<PartsReader>(std::move(parts), std::move(after));
}

void TrapMailSpool::RecordSent(Held& held, std::uint64_t to, std::size_t records, std::vector<std::string>& stuck,
                               std::vector<int>& toSync)
{
    if (to <= held.Begin)
        return;
    held.Begin = to;
    held.Data = std::max(held.Data, to);
    held.Records.DropFront(records);
    if (held.PartEnd > held.PartFrom && held.PartFrom < to)
        held.PartFrom = held.PartEnd = 0;
    // Its state once marked is the store's own doing, unless another hand was at it before or
    // meanwhile (its size other than the store left it).
    struct stat before {};
    if (::fstat(held.Fd, &before) != 0 || !held.Unchanged(before))
        held.Changed = true;
    struct Restamp {
        Held& h;
        std::uint64_t size;
        ~Restamp()
        {
            struct stat after {};
            if (!h.Changed && ::fstat(h.Fd, &after) == 0 && static_cast<std::uint64_t>(after.st_size) == size)
                h.Seen(after);
            else
                h.Changed = true;
        }
    } restamp{held, std::max<std::uint64_t>(static_cast<std::uint64_t>(before.st_size), to)};
    bool marked = false;
    int cause = EBADF;
    if (held.Header && held.Writable) {
        // A file cut shorter while it was taken (by another hand) is first made to reach the place
        // recorded, what it gains zeros, as the lines sent are: the store never names a place past
        // its file's end, which ReadHeader takes for a damaged header.
        auto reach = [&] {
            struct stat st {};
            if (::fstat(held.Fd, &st) != 0)
                return false;
            if (static_cast<std::uint64_t>(st.st_size) >= to)
                return true;
            if (!OnlyName(held.Fd)) {
                errno = EMLINK;
                return false;
            }
            return ::ftruncate(held.Fd, static_cast<off_t>(to)) == 0;
        };
        // The header first: what it says is the record; the hole only gives the space back (were
        // the hole to reach the disk before the header, the zeros are passed over all the same).
        if (!reach()) {
            cause = errno;
        } else {
            const std::string header = HeaderText(to);
            ssize_t n = -1;
            do
                n = ::pwrite(held.Fd, header.data(), header.size(), 0);
            while (n < 0 && errno == EINTR);
            marked = n == static_cast<ssize_t>(header.size());
            cause = n < 0 ? errno : EIO;
        }
        if (marked && !MakeHole(held.Fd, kHeaderBytes, to)) {
            held.NoHoles = true;
            held.ZerosBelow = false;
        }
    } else if (held.Writable) {
        // Without a header the zeros at its start say where its lines begin.
        marked = MakeHole(held.Fd, 0, to);
        cause = errno;
    }
    if (!marked)
        held.ZerosBelow = false;
    if (marked) {
        if (const int fd = ::fcntl(held.Fd, F_DUPFD_CLOEXEC, 0); fd >= 0)
            toSync.push_back(fd);
        return;
    }
    const std::string path = held.Folder + "/" + held.Name;
    const std::string why = !held.Writable        ? std::string("it cannot be written")
                            : cause == EMLINK     ? std::string("it has another name now")
                            : cause == EOPNOTSUPP ? std::string("its file system makes no holes")
                                                  : plat::fileCause(path, cause);
    const std::string text = fmt::format(
        "The lines sent from {} cannot be marked sent in it ({}): they may be sent again after this program ends", path,
        why);
    if (said_.insert(text).second)
        stuck.push_back(text);
}

std::size_t TrapMailSpool::Sent(SendTable& table, const trapmail::MailPosition& at, std::vector<std::string>& stuck,
                                std::vector<int>& toSync)
{
    // The lines in memory are the send's last part, counted by their place in it.
    std::size_t fromMemory = 0;
    if (at.part >= table.Parts.size() && at.offset > table.MemorySent) {
        fromMemory = at.offset - table.MemorySent;
        table.MemorySent = at.offset;
    }
    // The files are marked by where the send stands in them, however many lines each turned out to
    // hold (one cut shorter while it was read ends the reading): every part before the one it
    // stands in is sent whole, that one up to where it stands; each only as far as its file still
    // holds what the send read.
    bool letGo = false;
    auto holding = [&](const Part& p) {
        return std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.Serial == p.Serial; });
    };
    auto mark = [&](Held& h, std::uint64_t to, std::size_t records) {
        bool more = false;
        const std::uint64_t safe = SafeTo(h, to, records, more);
        RecordSent(h, safe, records, stuck, toSync);
    };
    // A taken file whose lines are all sent goes; one that another hand wrote to meanwhile stays,
    // its record past what was sent, for what it holds to be taken in after the send (Check).
    auto done = [&](Held& h, std::uint64_t to, std::size_t records) {
        bool more = false;
        const std::uint64_t safe = SafeTo(h, to, records, more);
        if (safe == to && !more) {
            h.Serial = 0;
            letGo = true;
            return;
        }
        RecordSent(h, safe, records, stuck, toSync);
        h.Changed = true;
    };
    for (std::size_t i = 0; i < table.Parts.size() && i <= at.part; ++i) {
        Part& p = table.Parts[i];
        if (p.Done)
            continue;
        const bool whole = i < at.part || at.offset >= p.End;
        const std::uint64_t to = whole ? p.End : at.offset;
        if (!whole && to <= p.SentTo)
            continue;
        const std::size_t lines = whole ? p.Lines : std::min(at.partLines, p.Lines);
        const std::size_t newly = lines > p.SentLines ? lines - p.SentLines : 0;
        const std::size_t records = whole ? p.Records : std::min(at.records, p.Records);
        const std::size_t newRecords = records > p.SentRecords ? records - p.SentRecords : 0;
        p.SentTo = std::max(p.SentTo, to);
        p.SentLines = std::max(p.SentLines, lines);
        p.SentRecords = std::max(p.SentRecords, records);
        p.Done = whole;
        const auto h = holding(p);
        if (h == held_.end())
            continue;
        h->Lines -= std::min(newly, h->Lines);
        if (whole && !h->Own)
            done(*h, to, newRecords);
        else
            mark(*h, to, newRecords);
    }
    // A taken file with no line to send (what it held was no line, or its lines were sent before
    // its program ended) goes once a mail has gone.
    for (Part& p : table.Parts) {
        if (p.Done || p.Lines != 0)
            continue;
        p.Done = true;
        if (const auto h = holding(p); h != held_.end() && !h->Own)
            done(*h, p.End, p.Records - p.SentRecords);
    }
    if (letGo)
        LetGoWhere([](const Held& h) { return h.Serial == 0; }, stuck);
    return fromMemory;
}

bool TrapMailSpool::Settle()
{
    bool rewrite = false;
    for (const Held& h : held_) {
        if (!h.Own || h.Begin <= kHeaderBytes)
            continue;
        // All sent: it goes (with nothing pending no file is left); else, when few lines are left
        // behind a long gap, or fewer than the lines sent that no hole gave back, they are written
        // anew.
        const std::uint64_t sent = h.Begin - kHeaderBytes;
        const std::uint64_t left = h.End > h.Begin ? h.End - h.Begin : 0;
        rewrite = rewrite || left <= kCompactBytes || (h.NoHoles && left < sent);
    }
    return rewrite;
}

// ---- what another hand does to the files held ---------------------------------------------------

struct TrapMailSpool::Look {
    // Same: as the store left it (but for its times); Unread: it cannot be read now; Grown: lines
    // written after its last (from `rest`); Cut: it ends at `verified`, or in part of a line after
    // it; Changed: what follows `verified` is not what the store read: [skipFrom, skipTo) is part
    // of a line (`part`), or a line that may hold one, and the whole lines from `rest` on are new;
    // Fresh: written over from its start, to be read as a file of its own; Left: it cannot be
    // told what it holds (`why`).
    enum What { Same, Unread, Grown, Cut, Changed, Fresh, Left } what = Same;
    struct stat st {}; // the state looked at
    std::uint64_t size = 0;
    // The records still as the store read them end at `verified` (a line start): `records` of them,
    // `lines` of those lines.
    std::uint64_t verified = 0;
    std::size_t records = 0, lines = 0;
    std::uint64_t skipFrom = 0, skipTo = 0, rest = 0;
    bool part = false;
    std::string why;
};

namespace {

// The file's header is the one the store wrote for `begin`.
bool HeaderSays(int fd, std::uint64_t begin)
{
    char text[kHeaderBytes] = {};
    ssize_t n = -1;
    do
        n = ::pread(fd, text, kHeaderBytes, 0);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(kHeaderBytes) && std::string_view(text, kHeaderBytes) == HeaderText(begin);
}

// What another hand left of a line, as the message pane shows it.
std::string Shown(int fd, std::uint64_t from, std::uint64_t to)
{
    constexpr std::uint64_t kShown = 300;
    std::string text(static_cast<std::size_t>(std::min(to - from, kShown)), '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), static_cast<off_t>(from));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (char& c : text)
        if (NoText(static_cast<unsigned char>(c)))
            c = '?';
    return to - from > kShown ? text + "..." : text;
}

} // namespace

TrapMailSpool::Look TrapMailSpool::LookAt(const Held& h) const
{
    Look look;
    struct stat st {};
    if (::fstat(h.Fd, &st) != 0) {
        look.what = Look::Unread;
        return look;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    look.st = st;
    look.size = size;
    if (!h.Changed && h.Unchanged(st))
        return look;
    // Its start: the header the store wrote, or (a file without one) only the zeros of lines sent.
    const std::uint64_t below = h.Header ? kHeaderBytes : 0;
    if (h.Header && !HeaderSays(h.Fd, h.Begin)) {
        look.what = Look::Fresh;
        return look;
    }
    const std::uint64_t data = std::min(h.Data, size);
    if (h.ZerosBelow) {
        if (const std::uint64_t first = FirstData(h.Fd, below, data); first < data) {
            // Cut below its lines and written to: what follows the zeros is new, from a line's start.
            look.what = h.Header ? Look::Changed : Look::Fresh;
            look.verified = h.Begin;
            look.skipFrom = look.skipTo = look.rest = first;
            return look;
        }
    } else if (size < h.Data) {
        look.what = Look::Left;
        look.why = "it was cut below the lines sent, which are still in it";
        return look;
    }
    // Its pending lines, as far as they are what the store read.
    PartLines read(h.Fd, h.Data, size, !h.Own, &h.Records);
    for (std::string line; read.Next(line);) {}
    if (!read.Error.empty()) {
        look.what = Look::Unread;
        return look;
    }
    look.verified = std::max(read.Offset(), h.Data);
    look.records = read.Records;
    look.lines = read.Lines;
    const std::uint64_t v = look.verified;
    const bool part = h.PartEnd > h.PartFrom && h.PartFrom == v;
    std::uint64_t digest = 0;
    if (part && size >= h.PartEnd && DigestOf(h.Fd, v, h.PartEnd, digest) && digest == h.PartDigest) {
        // The part of a line it was seen to hold there, and (written after it) whole lines.
        look.what = size == h.PartEnd ? (read.Changed ? Look::Cut : Look::Same) : Look::Changed;
        look.skipFrom = v;
        look.skipTo = look.rest = h.PartEnd;
        look.part = true;
        return look;
    }
    if (!read.Changed && look.records == h.Records.Size()) {
        look.what = size <= v ? Look::Same : part ? Look::Changed : Look::Grown;
        look.rest = v;
        if (look.what == Look::Grown || look.what == Look::Same)
            return look;
    }
    // What follows `v` is not what the store read (or, where part of a line was, no longer that).
    if (size <= v) {
        look.what = Look::Cut;
        return look;
    }
    const std::uint64_t nl = LineEnd(h.Fd, v, size);
    if (nl >= size) {
        look.what = Look::Cut; // it ends in part of a line
        return look;
    }
    look.what = Look::Changed;
    look.skipFrom = v;
    look.skipTo = look.rest = nl + 1;
    return look;
}

bool TrapMailSpool::TakeIn(Held& h, const Look& look, std::vector<std::string>& notes)
{
    const std::string path = h.Folder + "/" + h.Name;
    auto leave = [&](const std::string& why) {
        notes.push_back(fmt::format("{} was changed by another program while this one held it ({}): it is left as it "
                                    "is, and what it holds is not sent",
                                    path, why));
        struct stat st {};
        if (::fstat(h.Fd, &st) == 0)
            left_.insert(fmt::format("{} {}", path, static_cast<unsigned long long>(st.st_ino)));
        ::close(h.Fd);
        if (h.Former >= 0)
            ::close(h.Former);
        return false;
    };
    auto part = [&](std::uint64_t from, std::uint64_t to) {
        h.PartFrom = h.PartEnd = 0;
        std::uint64_t digest = 0;
        if (to > from && DigestOf(h.Fd, from, to, digest)) {
            h.PartFrom = from;
            h.PartEnd = to;
            h.PartDigest = digest;
        }
    };
    switch (look.what) {
    case Look::Unread: return true;
    case Look::Same:
        // Part of a line it ended in may have been cut shorter.
        if (h.PartEnd > look.size)
            part(h.PartFrom, look.size);
        h.Changed = false;
        h.Seen(look.st);
        return true;
    case Look::Grown: {
        // Lines another hand appended: pending after the others.
        PartLines read(h.Fd, look.rest, look.size, true);
        read.Collect = &h.Records;
        for (std::string line; read.Next(line);) {}
        if (!read.Error.empty())
            return true;
        h.Lines += read.Lines;
        h.End = read.Offset();
        part(h.End, h.End + read.TornBytes);
        if (read.Junk.Any())
            notes.push_back(fmt::format("{} holds what no program of the user writes there: {}; skipped, not sent",
                                        path, read.Junk.Text()));
        h.Changed = false;
        h.Seen(look.st);
        return true;
    }
    case Look::Cut:
        h.Records.KeepFirst(look.records);
        h.Lines = look.lines;
        h.End = look.verified;
        part(look.verified, look.size);
        h.Changed = false;
        h.Seen(look.st);
        return true;
    case Look::Changed: {
        if (look.skipTo > look.skipFrom) {
            if (look.part)
                notes.push_back(fmt::format("{} was cut inside a line by another program while this one held it: that "
                                            "part of a line ({}) is not sent",
                                            path, trapmail::counted(look.skipTo - look.skipFrom, "byte", "bytes")));
            else
                notes.push_back(fmt::format("{} was changed by another program while this one held it: this line of "
                                            "it may hold part of a line the change cut, and is not sent: {}",
                                            path, Shown(h.Fd, look.skipFrom, look.skipTo)));
        }
        std::string error;
        if (!Rewrite(h, look.verified, look.records, look.rest, notes, error))
            return leave(fmt::format("it cannot be written anew: {}", error));
        return true;
    }
    case Look::Fresh: {
        // Written over from its start (or emptied): read as a file of its own.
        Place place;
        place.Folder = h.Folder;
        place.Fd = ::open(h.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        const bool empty = ::fstat(h.Fd, &st) == 0 && st.st_size == 0;
        if (h.Former >= 0)
            ::close(h.Former);
        h.Former = -1;
        Held fresh;
        std::vector<Place> places;
        places.push_back(place);
        bool kept = false;
        if (empty) {
            // Nothing in it: it goes.
            std::string error;
            if (!LetGo(h, places, error))
                notes.push_back(error);
            ::close(h.Fd);
        } else if (place.Fd >= 0 && Load(place, h.Name, h.Fd, st, h.Writable, {}, places, &notes, fresh)) {
            h = std::move(fresh);
            kept = true;
        } else {
            left_.insert(fmt::format("{} {}", path, static_cast<unsigned long long>(st.st_ino)));
            ::close(h.Fd);
        }
        if (place.Fd >= 0)
            ::close(place.Fd);
        return kept;
    }
    case Look::Left: return leave(look.why);
    }
    return true;
}

bool TrapMailSpool::Rewrite(Held& h, std::uint64_t upTo, std::size_t records, std::uint64_t from,
                            std::vector<std::string>& notes, std::string& error)
{
    const std::string path = h.Folder + "/" + h.Name;
    Place place;
    place.Folder = h.Folder;
    place.Fd = ::open(h.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (place.Fd < 0 || ::fstat(h.Fd, &st) != 0) {
        error = plat::fileCause(h.Folder, errno);
        if (place.Fd >= 0)
            ::close(place.Fd);
        return false;
    }
    const int old = h.Fd;
    const KeptRecords before = h.Records.First(records);
    std::uint64_t readTo = from;
    std::size_t torn = 0;
    KeptJunk junk;
    auto fill = [&](int fd, std::uint64_t& size, std::size_t& lines, KeptRecords& written) {
        std::string piece;
        auto flush = [&] {
            AddRecords(piece, written);
            if (!WriteAll(fd, piece))
                return false;
            size += piece.size();
            piece.clear();
            return true;
        };
        // The lines still as read, then the whole lines written after the change.
        PartLines kept(old, h.Begin, upTo, !h.Own, &before);
        PartLines added(old, from, static_cast<std::uint64_t>(st.st_size), true);
        for (PartLines* read : {&kept, &added}) {
            for (std::string line; read->Next(line);) {
                piece += line;
                piece += '\n';
                ++lines;
                if (piece.size() >= 256 * 1024 && !flush())
                    return false;
            }
            if (!read->Error.empty() || read->Changed) {
                errno = read->Changed ? EAGAIN : EIO;
                return false;
            }
        }
        readTo = added.Offset() + added.TornBytes;
        torn = added.TornBytes;
        junk = added.Junk;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        return flush() && ::futimens(fd, times) == 0;
    };
    std::uint64_t size = 0;
    std::size_t lines = 0;
    KeptRecords written;
    struct stat state {};
    const int fd = WriteNew(place, h.Name, fill, path, size, lines, written, state, error);
    ::close(place.Fd);
    if (fd < 0)
        return false;
    if (h.Former >= 0)
        ::close(h.Former);
    h.Written(fd, size, lines, std::move(written), state);
    if (h.Own)
        synced_ = appends_;
    // What another hand still appends to the old file goes on after them; part of a line it ended
    // in does not.
    h.Former = old;
    h.FormerCopied = readTo;
    h.FormerSince = NowMs();
    FollowFormer(h);
    if (junk.Any())
        notes.push_back(
            fmt::format("{} holds what no program of the user writes there: {}; skipped, not sent", path, junk.Text()));
    if (torn > 0)
        notes.push_back(fmt::format("{} ends in part of a line ({} without a line end); that part is not sent", path,
                                    trapmail::counted(torn, "byte", "bytes")));
    return true;
}

void TrapMailSpool::Check(bool sending, std::vector<std::string>& notes)
{
    std::vector<Held> still;
    for (Held& h : held_) {
        if (sending) {
            // Only looked at: the send reads the file as it was; what changed is taken in after it.
            const Look look = LookAt(h);
            if (look.what == Look::Same && !h.Changed)
                h.Seen(look.st);
            if (look.what == Look::Same || look.what == Look::Unread)
                continue;
            h.Changed = true;
            if (look.what == Look::Cut || look.what == Look::Changed || look.what == Look::Left)
                h.Lines = look.lines;
            else if (look.what == Look::Fresh && look.size == 0)
                h.Lines = 0;
            if (look.what == Look::Cut && look.size > look.verified) {
                std::uint64_t digest = 0;
                if (DigestOf(h.Fd, look.verified, look.size, digest)) {
                    h.PartFrom = look.verified;
                    h.PartEnd = look.size;
                    h.PartDigest = digest;
                }
            }
            continue;
        }
        FollowFormer(h);
        if (TakeIn(h, LookAt(h), notes))
            still.push_back(std::move(h));
    }
    if (!sending)
        held_ = std::move(still);
}

bool TrapMailSpool::OwnAppendable()
{
    const auto mine = std::find_if(held_.rbegin(), held_.rend(), [](const Held& h) { return h.Own; });
    if (mine == held_.rend())
        return true;
    struct stat st {};
    if (!mine->Changed && ::fstat(mine->Fd, &st) == 0 && !mine->Unchanged(st))
        mine->Changed = true;
    return !mine->Changed;
}

std::uint64_t TrapMailSpool::SafeTo(Held& h, std::uint64_t to, std::size_t& records, bool& more)
{
    more = false;
    struct stat st {};
    if (::fstat(h.Fd, &st) != 0)
        return to;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (!h.Changed && h.Unchanged(st))
        return to;
    // Another hand was at it: only what it still holds as the send read it is marked.
    h.Changed = true;
    more = true;
    const std::uint64_t below = h.Header ? kHeaderBytes : 0;
    if ((h.Header && !HeaderSays(h.Fd, h.Begin)) ||
        (h.ZerosBelow && FirstData(h.Fd, below, std::min(h.Data, size)) < std::min(h.Data, size)) ||
        (!h.ZerosBelow && size < h.Data)) {
        records = 0;
        return h.Begin;
    }
    PartLines read(h.Fd, h.Data, size, !h.Own, &h.Records);
    read.Until = to;
    for (std::string line; read.Next(line);) {}
    const std::uint64_t v = std::max(read.Offset(), h.Data);
    if (!read.Error.empty()) {
        records = 0;
        return h.Begin;
    }
    if (v >= to) {
        records = read.Records;
        std::uint64_t digest = 0;
        const bool part = h.PartEnd > h.PartFrom && h.PartFrom == h.End && size == h.PartEnd &&
                          DigestOf(h.Fd, h.End, h.PartEnd, digest) && digest == h.PartDigest;
        more = to < h.End || (size > h.End && !part);
        return to;
    }
    if (size <= to && LineEnd(h.Fd, v, size) >= size) {
        // All it holds after `v` is part of a line the mail carried whole (cut shorter): all sent.
        more = false;
        return to;
    }
    records = read.Records;
    return v;
}

} // namespace netmgr
