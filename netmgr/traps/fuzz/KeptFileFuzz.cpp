// Feeds arbitrary bytes to the reader of the files that keep unsent trap mail between runs, as a
// file another run left (cut by a power loss, holes of lines sent, junk): every line it counts is
// read back by a send, each a whole line of text within the bound, never a closing line.
#include <netmgr/traps/TrapMail.h>
#include <netmgr/traps/TrapMailSpool.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_userDir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/orv-kept-fuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr)
        std::abort();
    g_userDir = std::string(dir) + "/user";
    ::mkdir(g_userDir.c_str(), 0700);
    ::setenv("ORV_ROOT", dir, 1);
    ::setenv("ORV_USER_DIR", g_userDir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = g_userDir + "/" + netmgr::TrapMailSpool::kKeptName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    ::close(fd);
    {
        netmgr::TrapMailSpool spool;
        std::vector<std::string> problems;
        const std::size_t counted = spool.Take(&problems);
        if (spool.Lines() != counted)
            __builtin_trap();
        const auto source = spool.Open({}, nullptr);
        std::size_t read = 0;
        for (std::string line; source->next(line); ++read) {
            if (line.size() > netmgr::TrapMailSpool::kMaxKeptLineBytes || netmgr::trapmail::isClosingLine(line))
                __builtin_trap();
            for (unsigned char c : line)
                if ((c < 0x20 && c != '\t') || c == 0x7f)
                    __builtin_trap();
        }
        if (read != counted || !source->failure().empty())
            __builtin_trap();
    }
    ::unlink(path.c_str());
    return 0;
}
