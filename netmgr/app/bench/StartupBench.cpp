// Start of the network manager program up to the domain tree being shown: a private installation
// with the maps already built, then timed runs of orvanto51 (offscreen) that end once the tree is
// shown. The time runs from just before the program is started (exec, loading, start-up) to the
// moment its report of the shown tree arrives; the peak memory is the process's largest resident
// size, beside the wall time stands the process's processor time from start to exit. Each run must have built one tree
// node per domain and per device of each domain. Goals: 100,000 devices in 2,000 subnets shown in under 2 s with under
// 400 MB.
#include <bench/support/GoalTable.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/db/Dataset.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace netmgr;

namespace {

struct BenchInstallation {
    plat::PrivateTempDir root{"orv-startbench"};
    int treeNodes = 0; // what the tree must hold: every domain, and every device once per domain

    BenchInstallation(int devices, int subnets)
    {
        for (const char* d : {"bin", "conf/Resources", "conf/Bitmaps", "db", "var/log", "etc"})
            plat::makeDirs(root.file(d));
        setenv("ORV_ROOT", root.path().c_str(), 1);
        setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
        setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ORV_START_REPORT", "1", 1);
        setenv("ORV_QUIT_AFTER_START", "1", 1);
        const std::string nm = "\\SOFTWARE\\Corvane\\Orvanto5.1\\";
        auto set = [](const std::string& key, const std::string& value) {
            plat::Registry r;
            r.openKey(key, true);
            r.writeString("Path", value);
        };
        set(nm + "DatabasePath", root.file("db/"));
        set(nm + "ResourcePath", root.file("conf/Resources/"));
        set(nm + "Bitmaps", root.file("conf/Bitmaps/"));
        set("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", root.file("bin") + ";");

        plat::db::Database db = OpenNetworkDatabase(root.file("db/") + NetworkDatabaseFileName);
        db.startTransaction();
        plat::db::Query general(db);
        general.setSql("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) "
                       "values (:Id, :Ip, 0, 1, :Alias, '1.3.6.1.4.1.32473.1')");
        const int perSubnet = devices / subnets;
        int id = 1;
        for (int s = 0; s < subnets; ++s) {
            for (int d = 1; d <= perSubnet; ++d, ++id) {
                // Class C networks 192.168.0.0 .. 192.175.255.0
                const std::uint32_t net = (192u << 24) | (168u << 16) | (std::uint32_t(s) << 8);
                general.paramByName("Id").setAsInteger(id);
                general.paramByName("Ip").setAsFloat(AddressToColumn(net + std::uint32_t(d)));
                general.paramByName("Alias").setAsString("device-" + std::to_string(id));
                general.execute();
            }
        }
        db.commit();
        CCompanyInfo none;
        int next = 0;
        RebuildMaps(db, none, next);
        for (const char* table : {"MapTab", "DeviceMapRelationTab"}) {
            plat::db::Query count(db);
            count.setSql(std::string("select count(*) as N from ") + table);
            count.open();
            treeNodes += count.fieldByName("N").asInteger();
        }
        db.close();
    }
};

struct StartResult {
    double ms = -1;     // exec to the tree shown
    double peakMB = -1; // largest resident size of the process
    double cpuMs = -1;  // the process's processor time (user and system), start to exit
    double faults = -1; // the process's minor page faults, start to exit
    int treeNodes = -1;
};

// Starts the program once and waits for its report of the shown tree and for its end.
StartResult TimedStart()
{
    StartResult result;
    int out[2];
    if (::pipe(out) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(ORVANTO51_PATH), nullptr};
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, ORVANTO51_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return result;
    }
    FILE* lines = ::fdopen(out[0], "r");
    char line[256];
    while (std::fgets(line, sizeof line, lines)) {
        long long programMs = 0;
        int nodes = 0;
        if (std::sscanf(line, "tree shown after %lld ms, %d tree nodes", &programMs, &nodes) == 2) {
            result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            result.treeNodes = nodes;
        }
    }
    std::fclose(lines);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.peakMB = double(usage.ru_maxrss) / 1024.0;
    result.faults = double(usage.ru_minflt);
    result.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return result;
}

void BM_StartToTreeShown(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<BenchInstallation>> installations;
    const int devices = int(state.range(0)), subnets = int(state.range(1));
    auto& installation = installations[devices];
    if (!installation) {
        installation = std::make_unique<BenchInstallation>(devices, subnets);
        TimedStart(); // the first start writes the default pictures and the module rows
    }
    setenv("ORV_ROOT", installation->root.path().c_str(), 1);
    setenv("ORV_USER_DIR", installation->root.file("user").c_str(), 1);
    setenv("ORV_RUNTIME_DIR", installation->root.file("run").c_str(), 1);
    double peak = 0, faults = 0;
    for (auto _ : state) {
        const StartResult run = TimedStart();
        if (run.ms < 0) {
            state.SkipWithError("orvanto51 did not report the tree");
            return;
        }
        if (run.treeNodes != installation->treeNodes) {
            state.SkipWithError(("the tree holds " + std::to_string(run.treeNodes) + " nodes, not " +
                                 std::to_string(installation->treeNodes))
                                    .c_str());
            return;
        }
        peak = std::max(peak, run.peakMB);
        faults = std::max(faults, run.faults);
        state.SetIterationTime(run.ms / 1000.0);
        state.counters[orvbench::kCpuCounter] = run.cpuMs;
    }
    state.counters["devices"] = devices;
    state.counters["tree_nodes"] = installation->treeNodes;
    state.counters["peak_MB"] = peak;
    state.counters["page_faults"] = faults;
}
BENCHMARK(BM_StartToTreeShown)
    ->Args({10000, 200})
    ->Args({100000, 2000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_StartToTreeShown/10000/200", "start to tree shown, 10,000 devices", 0, "ms", ""},
         {"BM_StartToTreeShown/10000/200", "peak memory, 10,000 devices", 0, "MB", "peak_MB"},
         {"BM_StartToTreeShown/100000/2000", "start to tree shown, 100,000 devices", 2000, "ms", ""},
         {"BM_StartToTreeShown/100000/2000", "peak memory, 100,000 devices", 400, "MB", "peak_MB"},
         // The heap is made ready for the load with huge pages (plat::HeapReservation): about
         // 4,200 faults a start where that works, 38,600 where it does not (as when a compiler
         // dropped the allocation that grows the heap).
         {"BM_StartToTreeShown/100000/2000", "page faults, 100,000 devices", 15000, "", "page_faults"}});
}
