// An installation made by root as other local users find it: the operators' group holds the files
// with secrets and the logs, other users read none of them, before the programs are first used and
// after; and the network manager, installed with its capability, runs for the operators' group
// alone and gives the capability up before anything its caller's environment names (a Qt plugin) is
// loaded.
//
// Runs as root inside the test's private network namespace. Each test makes its own mount namespace
// with a copy of /etc (the installation adds its group there, not to the machine) and plays two
// local users by their numbers: an operator (a member of the group) and another user.
#include <netmgr/core/data/NetworkDatabase.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t kOperator = 4242; // a member of the operators' group
constexpr uid_t kOther = 4243;    // another local user, in no group of the suite's
// The default communities the installation writes (etc/registry.reg, commstring.ini).
const std::vector<std::string> kCommunities = {"kestro", "tamsone"};

// From here on this thread, and every process it starts, sees mounts of its own and a copy of
// /etc that takes the installation's group; the machine's /etc stays as it was.
class PrivateEtc {
public:
    PrivateEtc()
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            throw std::runtime_error(std::string("no mount namespace: ") + std::strerror(errno));
        fs::create_directories(dir_.file("upper"));
        fs::create_directories(dir_.file("work"));
        const std::string options = "lowerdir=/etc,upperdir=" + dir_.file("upper") + ",workdir=" + dir_.file("work");
        if (::mount("overlay", "/etc", "overlay", 0, options.c_str()) != 0)
            throw std::runtime_error(std::string("no copy of /etc: ") + std::strerror(errno));
    }
    ~PrivateEtc() { ::umount2("/etc", MNT_DETACH); }

private:
    orvtest::TempDir dir_;
};

// A folder every user may enter (a test's folders are its own otherwise).
void OpenToAll(const std::string& path)
{
    ::chmod(path.c_str(), 0755);
}

// A user's home: their own folder, closed to others.
class Home {
public:
    explicit Home(uid_t uid)
    {
        OpenToAll(dir_.path());
        for (const char* d : {"home", "run"}) {
            fs::create_directories(dir_.file(d));
            ::chown(dir_.file(d).c_str(), uid, uid);
            ::chmod(dir_.file(d).c_str(), 0700);
        }
    }
    std::string home() const { return dir_.file("home"); }
    std::string run() const { return dir_.file("run"); }

private:
    orvtest::TempDir dir_;
};

// The argument list that runs `argv` as user `uid` (its own group; `groups` besides, or none), with
// only the environment a desktop session gives it and `env` ("NAME=value").
std::vector<std::string> AsUser(uid_t uid, const std::vector<gid_t>& groups, const Home& home,
                                const std::vector<std::string>& env, const std::vector<std::string>& argv)
{
    std::string groupList;
    for (gid_t g : groups)
        groupList += (groupList.empty() ? "" : ",") + std::to_string(g);
    std::vector<std::string> out = {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid)};
    out.push_back(groups.empty() ? "--clear-groups" : "--groups=" + groupList);
    const std::vector<std::string> session = {"env",
                                              "-i",
                                              "PATH=/usr/bin:/bin",
                                              "HOME=" + home.home(),
                                              "XDG_RUNTIME_DIR=" + home.run(),
                                              "QT_QPA_PLATFORM=offscreen",
                                              "ASAN_OPTIONS=detect_leaks=0"};
    out.insert(out.end(), session.begin(), session.end());
    out.insert(out.end(), env.begin(), env.end());
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// An installation as scripts/install.sh lays it out, made by root: the network manager, the registry
// tool, the configuration files, the machine registry, a network database with one device (so the
// start asks nothing), and the owners and permissions of install/permissions.sh, which makes the
// operators' group and gives the network manager its capability.
class Installation {
public:
    Installation()
    {
        OpenToAll(dir_.path());
        for (const char* d : {"bin", "conf", "var/log", "db/SMIDB", "etc"})
            fs::create_directories(file(d));
        for (const char* p : {"orvanto51", "orvreg"})
            fs::copy_file(orvtest::binaryDir() + "/bin/" + p, file(std::string("bin/") + p));
        fs::copy(orvtest::sourceDir() + "/install/conf", file("conf"), fs::copy_options::recursive);
        step({orvtest::sourceDir() + "/install/registry.sh", dir_.path()});
        {
            ::setenv("ORV_ROOT", dir_.path().c_str(), 1);
            plat::db::Database db = netmgr::OpenNetworkDatabase(file("db/NodeInfoDB.mdb"));
            db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                       "(1, 167772161, 0, 1, 'core', '1.3.6.1.4.1.32473.1')");
            ::unsetenv("ORV_ROOT");
        }
        said_ = step({orvtest::sourceDir() + "/install/permissions.sh", dir_.path()});
        const group* g = ::getgrnam("orvanto");
        if (!g)
            throw std::runtime_error("the installation made no group \"orvanto\"");
        operators_ = g->gr_gid;
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& root() const { return dir_.path(); }
    gid_t operators() const { return operators_; }
    // What install/permissions.sh said.
    const std::string& said() const { return said_; }

private:
    std::string step(const std::vector<std::string>& argv)
    {
        const orvtest::RunResult r = orvtest::run(argv, 3min);
        if (r.exitCode != 0)
            throw std::runtime_error(argv[0] + " failed: " + r.err);
        return r.out;
    }
    orvtest::TempDir dir_;
    gid_t operators_ = 0;
    std::string said_;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// What another local user can read of the installation: the files it may open, and those of them
// that hold one of `secrets`.
struct Readable {
    std::set<std::string> files;
    std::vector<std::string> withSecrets;
};
Readable ReadableByAnotherUser(const Installation& inst, const std::vector<std::string>& secrets)
{
    Home home(kOther);
    Readable r;
    for (const std::string& f :
         Lines(orvtest::run(AsUser(kOther, {}, home, {}, {"find", inst.root(), "-type", "f", "-readable"})).out))
        r.files.insert(f.substr(inst.root().size() + 1));
    std::vector<std::string> grep = {"grep", "-rlsF"};
    for (const std::string& s : secrets)
        grep.insert(grep.end(), {"-e", s});
    grep.push_back(inst.root());
    r.withSecrets = Lines(orvtest::run(AsUser(kOther, {}, home, {}, grep)).out);
    return r;
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

class LocalUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "plays other local users: runs as root only";
    }
};

// The files with secrets (the default communities, the per-user store) and the trap log are the
// operators' alone right after the installation and after an operator first used the programs:
// another local user reads none of them, and no file it can read holds a secret.
TEST_F(LocalUsers, SecretsAndTrapLogsAreTheOperatorsAloneAfterInstallAndFirstUse)
{
    PrivateEtc etc;
    Installation inst;
    const std::vector<std::string> kept = {"etc/registry.reg", "conf/Resources/commstring.ini", "var/log/traps.log",
                                           "db/NodeInfoDB.mdb"};
    for (const std::string& f : kept) {
        SCOPED_TRACE(f);
        const struct stat st = StatOf(inst.file(f));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_gid, inst.operators());
        EXPECT_EQ(st.st_mode & 0007, 0u) << std::oct << (st.st_mode & 07777);
    }
    EXPECT_EQ(StatOf(inst.file("etc/registry.reg")).st_mode & 07777, 0640u);
    EXPECT_EQ(StatOf(inst.file("conf/Resources/commstring.ini")).st_mode & 07777, 0640u);
    EXPECT_EQ(StatOf(inst.file("var/log/traps.log")).st_mode & 07777, 0660u);
    // The trap mail spool is the operators' (each keeps a folder of their own in it), sticky.
    EXPECT_EQ(StatOf(inst.file("var/spool/trapmail")).st_gid, inst.operators());
    EXPECT_EQ(StatOf(inst.file("var/spool/trapmail")).st_mode & 07777, 01770u);
    Readable other = ReadableByAnotherUser(inst, kCommunities);
    for (const std::string& f : kept)
        EXPECT_EQ(other.files.count(f), 0u) << f;
    EXPECT_EQ(other.withSecrets, std::vector<std::string>{});

    // First use, by an operator: the network manager starts and shows its tree; a community is
    // kept in the operator's own store.
    Home home(kOperator);
    const orvtest::RunResult start =
        orvtest::run(AsUser(kOperator, {inst.operators()}, home, {"ORV_START_REPORT=1", "ORV_QUIT_AFTER_START=1"},
                            {inst.file("bin/orvanto51")}),
                     120s);
    EXPECT_EQ(start.exitCode, 0) << start.err;
    EXPECT_NE(start.out.find("tree shown"), std::string::npos) << start.out << start.err;
    EXPECT_EQ(start.err.find("message box"), std::string::npos) << start.err;
    const orvtest::RunResult set =
        orvtest::run(AsUser(kOperator, {inst.operators()}, home, {},
                            {inst.file("bin/orvreg"), "set", "\\SOFTWARE\\Corvane\\Orvanto5.1\\SNMP Defaults",
                             "Write Community", "operatorsown"}));
    EXPECT_EQ(set.exitCode, 0) << set.err;

    std::vector<std::string> secrets = kCommunities;
    secrets.push_back("operatorsown");
    other = ReadableByAnotherUser(inst, secrets);
    for (const std::string& f : kept)
        EXPECT_EQ(other.files.count(f), 0u) << f;
    EXPECT_EQ(other.withSecrets, std::vector<std::string>{});
    for (const auto& e : fs::recursive_directory_iterator(inst.root() + "/db")) {
        const struct stat st = StatOf(e.path().string());
        EXPECT_EQ(st.st_mode & 0007, 0u) << e.path() << " " << std::oct << (st.st_mode & 07777);
    }
    // The operator's own folder and files are theirs alone.
    const std::string user = home.home() + "/.config/orvanto";
    EXPECT_EQ(StatOf(user).st_mode & 07777, 0700u);
    int files = 0;
    for (const auto& e : fs::directory_iterator(user)) {
        const struct stat st = StatOf(e.path().string());
        if (!S_ISREG(st.st_mode))
            continue;
        ++files;
        EXPECT_EQ(st.st_mode & 0077, 0u) << e.path() << " " << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(st.st_uid, kOperator) << e.path();
    }
    EXPECT_GT(files, 0);
}

// The binary that carries the trap port's capability is, like the capture helpers of packet tools,
// root's and the operators' group's alone: another local user's start is refused by the system
// before any of its code runs (no half start, no error box holding the port), so that user can
// neither take the trap port nor read the traps sent to it. The installation says what it did.
TEST_F(LocalUsers, OnlyTheOperatorsRunTheProgramThatCarriesTheCapability)
{
    PrivateEtc etc;
    Installation inst;
    const struct stat st = StatOf(inst.file("bin/orvanto51"));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, inst.operators());
    EXPECT_EQ(st.st_mode & 07777, 0750u) << std::oct << (st.st_mode & 07777);
    const orvtest::RunResult caps = orvtest::run({"getcap", inst.file("bin/orvanto51")});
    ASSERT_NE(caps.out.find("cap_net_bind_service=ep"), std::string::npos) << caps.out << caps.err;
    EXPECT_NE(inst.said().find("mode 0750, cap_net_bind_service+ep"), std::string::npos) << inst.said();

    Home home(kOther);
    const orvtest::RunResult start =
        orvtest::run(AsUser(kOther, {}, home, {"ORV_START_REPORT=1"}, {inst.file("bin/orvanto51")}), 120s);
    EXPECT_EQ(start.exitCode, 126) << start.out << start.err;
    EXPECT_NE(start.err.find("Permission denied"), std::string::npos) << start.err;
    EXPECT_EQ(start.out, "");
    EXPECT_FALSE(orvtest::udpPortBound(162)) << "the trap port";
    // Nor can the user make a copy that keeps the capability: a copy is theirs, without it.
    const orvtest::RunResult copy =
        orvtest::run(AsUser(kOther, {}, home, {}, {"cp", inst.file("bin/orvanto51"), home.home() + "/orvanto51"}));
    EXPECT_NE(copy.exitCode, 0) << "the binary is not readable by other users";
}

// The network manager installed with cap_net_bind_service, started by an operator with a plugin of
// their own named in the environment: the plugin's code runs (when the application loads it, and
// already when the library is loaded) without any capability and cannot open a raw socket, nor a
// packet socket that would see every frame on the host. The program holds the trap port all the
// same: it bound the port before it gave the capability up. (The bound socket is in the operator's
// process, where the operator's plugin could reach it: the operators' group is trusted with the
// port, which is why no one else may run the program.)
TEST_F(LocalUsers, PluginsNamedByTheCallerRunWithoutCapabilities)
{
    PrivateEtc etc;
    Installation inst;
    const orvtest::RunResult caps = orvtest::run({"getcap", inst.file("bin/orvanto51")});
    ASSERT_NE(caps.out.find("cap_net_bind_service=ep"), std::string::npos) << caps.out << caps.err;

    // The plugin, where the user keeps it.
    orvtest::TempDir plugins;
    OpenToAll(plugins.path());
    fs::create_directories(plugins.file("generic"));
    OpenToAll(plugins.file("generic"));
    fs::copy_file(std::string(PROBE_PLUGIN_DIR) + "/generic/liborvprobe.so", plugins.file("generic/liborvprobe.so"));
    ::chmod(plugins.file("generic/liborvprobe.so").c_str(), 0755);
    orvtest::TempDir reports;
    ::chmod(reports.path().c_str(), 0777);

    Home home(kOperator);
    const std::string report = reports.file("probe.txt");
    const std::vector<std::string> env = {"QT_PLUGIN_PATH=" + plugins.path(), "QT_QPA_GENERIC_PLUGINS=orvprobe",
                                          "ORV_PROBE_REPORT=" + report, "ORV_START_REPORT=1"};
    const std::string log = reports.file("program.log");
    orvtest::Process program(AsUser(kOperator, {inst.operators()}, home, env, {inst.file("bin/orvanto51")}), log);
    ASSERT_TRUE(orvtest::waitFor(
        [&] { return orvtest::fileText(log).find("tree shown") != std::string::npos || !program.running(); }, 120s));
    ASSERT_TRUE(program.running()) << orvtest::fileText(log);
    EXPECT_TRUE(orvtest::udpPortBound(162)) << "the trap port";
    const std::string status = orvtest::fileText("/proc/" + std::to_string(program.pid()) + "/status");
    EXPECT_NE(status.find("CapEff:\t0000000000000000"), std::string::npos) << status;
    EXPECT_NE(status.find("CapPrm:\t0000000000000000"), std::string::npos) << status;
    program.stop();
    const std::vector<std::string> lines = Lines(orvtest::fileText(report));
    ASSERT_EQ(lines.size(), 2u) << orvtest::fileText(report) << orvtest::fileText(log);
    EXPECT_EQ(lines[0].rfind("load ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("create ", 0), 0u) << lines[1];
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("CapEff=0000000000000000 CapPrm=0000000000000000"), std::string::npos) << line;
        EXPECT_EQ(line.find("raw=opened"), std::string::npos) << line;
        EXPECT_EQ(line.find("packet=opened"), std::string::npos) << line;
    }
}

} // namespace
