// Feeds arbitrary bytes to the reader of the files that keep unsent trap mail between runs, as a
// file another run left (cut by a power loss, holes of lines sent, junk): every line it counts is
// read back by a send, each a whole line of text within the bound, never a closing line. The same
// bytes after holes and zeros of any length (the lines an earlier run sent) give the same lines. A
// file the store wrote itself, its header then changed, gives its lines or is left as it is.
//
// The first six bytes choose what is made: bit 0 of the first holes and zeros before the rest,
// bit 1 a file of the store's own; the second the holes' length (in 64 KiB), the third and fourth
// the zeros' (up to 3 MiB, past the longest line); the fifth and sixth which byte of the header
// changes, and to what. The rest is the file.
#include <netmgr/traps/TrapMail.h>
#include <netmgr/traps/TrapMailSpool.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_top;
std::string g_userDir;

std::string KeptPath()
{
    return g_userDir + "/" + netmgr::TrapMailSpool::kKeptName;
}

// Writes `bytes` as the kept file, after `holes` bytes of holes and `zeros` zero bytes.
void WriteKept(std::string_view bytes, std::size_t holes, std::size_t zeros)
{
    ::unlink(KeptPath().c_str());
    const int fd = ::open(KeptPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string zero(zeros, '\0');
    if (fd < 0 || ::pwrite(fd, zero.data(), zero.size(), static_cast<off_t>(holes)) != static_cast<ssize_t>(zeros) ||
        ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(holes + zeros)) !=
            static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

// Takes the kept file and reads its lines back as a send does, holding that each is a whole line
// of text within the bound and that the lines read are those counted.
std::vector<std::string> TakeAndRead()
{
    netmgr::TrapMailSpool spool;
    std::vector<std::string> problems;
    const std::size_t counted = spool.Take(&problems);
    if (spool.Lines() != counted)
        __builtin_trap();
    const auto source = spool.Open({}, nullptr);
    std::vector<std::string> lines;
    for (std::string line; source->next(line);) {
        if (line.size() > netmgr::TrapMailSpool::kMaxKeptLineBytes || netmgr::trapmail::isClosingLine(line))
            __builtin_trap();
        for (unsigned char c : line)
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                __builtin_trap();
        lines.push_back(std::move(line));
    }
    if (lines.size() != counted || !source->failure().empty())
        __builtin_trap();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where it can be (a sync there costs nothing): every run writes files anew.
    char shm[] = "/dev/shm/orv-kept-fuzz-XXXXXX";
    char tmp[] = "/tmp/orv-kept-fuzz-XXXXXX";
    char* dir = ::mkdtemp(shm);
    if (dir == nullptr)
        dir = ::mkdtemp(tmp);
    if (dir == nullptr)
        std::abort();
    g_top = dir;
    g_userDir = g_top + "/user";
    ::mkdir(g_userDir.c_str(), 0700);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_top, ignored);
    });
    ::setenv("ORV_ROOT", dir, 1);
    ::setenv("ORV_USER_DIR", g_userDir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto at = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
    const bool padded = (at(0) & 1) != 0;
    const bool own = (at(0) & 2) != 0;
    const std::size_t holes = at(1) * 65536u;
    const std::size_t zeros = (at(2) << 8 | at(3)) * 48u;
    const std::string_view input(reinterpret_cast<const char*>(data) + std::min<std::size_t>(size, 6),
                                 size - std::min<std::size_t>(size, 6));

    WriteKept(input, 0, 0);
    const std::vector<std::string> plain = TakeAndRead();
    // Bytes that begin with the store's header are another file after zeros: no header any more.
    if (padded && !input.starts_with('\x01')) {
        WriteKept(input, holes, zeros);
        if (TakeAndRead() != plain)
            __builtin_trap();
    }
    if (own && !plain.empty()) {
        // The lines kept by the store in a file of its own, read back as they were kept.
        auto keep = [&] {
            ::unlink(KeptPath().c_str());
            netmgr::TrapMailSpool spool;
            if (spool.Keep(netmgr::trapmail::unsentMailText(plain), plain.size(), true).File != KeptPath())
                __builtin_trap();
        };
        keep();
        if (TakeAndRead() != plain)
            __builtin_trap();
        // A byte of its header (its first line) changed: its lines, those after a line of them
        // where the header now says they begin, none (the file named and left as it is), or, the
        // header no header any more, what is left of it read as lines before them.
        keep();
        {
            const int fd = ::open(KeptPath().c_str(), O_RDWR | O_CLOEXEC);
            char first[128] = {};
            const ssize_t n = fd < 0 ? -1 : ::pread(fd, first, sizeof first, 0);
            const std::string_view head(first, n > 0 ? static_cast<std::size_t>(n) : 0);
            const std::size_t end = head.find('\n');
            const char byte = static_cast<char>(at(5));
            if (end == std::string_view::npos || ::pwrite(fd, &byte, 1, static_cast<off_t>(at(4) % (end + 1))) != 1)
                std::abort();
            ::close(fd);
        }
        const std::vector<std::string> read = TakeAndRead();
        auto endsWith = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
            return b.size() <= a.size() && std::equal(b.begin(), b.end(), a.end() - b.size());
        };
        if (!endsWith(plain, read) && !endsWith(read, plain))
            __builtin_trap();
    }
    ::unlink(KeptPath().c_str());
    return 0;
}
