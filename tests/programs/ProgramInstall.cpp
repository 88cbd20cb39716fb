/*
 * Lays out a throwaway installation in a temporary folder and offers two checks on a process by
 * its pid: the files it left there and its signal masks. The constructor fills the tree in order:
 * folders, programs, configuration, registry script, then the MIB database, which is built once
 * per test process and copied from there. A step that fails throws, so no test gets a partial
 * installation.
 */
#include "ProgramInstall.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace programtest {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What an installation step may take: a few seconds on an idle machine, each of its many program
// starts slowed down on a busy one. The limit only catches a step that hangs.
constexpr auto kInstallLimit = 10min;

const char* const kPrograms[] = {"orvanto51", "Kelvrin", "Maskell", "Skylane", "vsm7421g",
                                 "vsm7422",   "vsm9000", "Brantel", "orvreg",  "mibdbinit"};

// The MIB database with its tables and base modules, built once by the installation's own tool and
// copied into each installation.
const std::string& builtMibDatabase()
{
    // Declared before the path so that it exists when the builder runs; if the builder throws, the
    // path stays uninitialised and the next call builds again.
    static orvtest::TempDir dir;
    static const std::string path = [] {
        const std::string db = dir.file("smidb.mdb");
        const orvtest::RunResult r = orvtest::run({orvtest::binaryDir() + "/bin/mibdbinit", db}, kInstallLimit);
        if (r.exitCode != 0)
            throw std::runtime_error(
                "mibdbinit failed: " +
                (r.exitCode == -1 ? std::string("it did not end within 10 minutes ") : std::string()) + r.err);
        return db;
    }();
    return path;
}

} // namespace

Installation::Installation()
{
    const std::string root = dir_.path();
    for (const char* d : {"bin/MIBs", "bin/Icons", "conf", "var/log", "db/SMIDB", "etc"})
        fs::create_directories(root + "/" + d);
    for (const char* p : kPrograms) {
        const std::string built = orvtest::binaryDir() + "/bin/" + p;
        std::error_code linked;
        // A hard link cannot cross file systems, hence the copy as fallback. A linked program
        // shares its inode with the built one, so changing its mode or content here changes the
        // build.
        fs::create_hard_link(built, bin(p), linked);
        if (linked)
            fs::copy_file(built, bin(p));
    }
    fs::copy(orvtest::sourceDir() + "/install/conf", root + "/conf", fs::copy_options::recursive);
    for (const char* f : {"Skylane.ini", "transmitrate_opt.txt"})
        fs::copy_file(root + "/conf/" + f, bin(f));
    const orvtest::RunResult r = orvtest::run({orvtest::sourceDir() + "/install/registry.sh", root}, kInstallLimit);
    if (r.exitCode != 0)
        throw std::runtime_error("install/registry.sh failed: " +
                                 (r.exitCode == -1 ? std::string("it did not end within 10 minutes ") : std::string()) +
                                 r.err);
    fs::copy_file(builtMibDatabase(), root + "/db/smidb.mdb");
}

std::vector<std::string> Installation::halfWritten(int pid) const
{
    const std::string temp = ".tmp" + std::to_string(pid);
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        const size_t at = name.find(temp);
        // The pid must end the name or be followed by a dot: for 123, "a.tmp123" and "a.tmp123.x"
        // count, "a.tmp1234" does not.
        if (at != std::string::npos && (at + temp.size() == name.size() || name[at + temp.size()] == '.'))
            left.push_back(entry.path().string());
    }
    return left;
}

uint64_t SignalMask(int pid, const std::string& field)
{
    std::istringstream status(orvtest::fileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    // A missing field looks the same as an empty mask.
    return 0;
}

} // namespace programtest
