// Start of the network manager program up to the domain tree being shown, for 10,000 devices in
// 200 subnets: a private installation with the maps already built, then timed runs of orvanto51
// (offscreen) that end once the tree is shown. The time is the program's own report, from the
// start of main() to the tree shown.
#include "NetAddress.h"
#include "NetworkDatabase.h"

#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/db/Dataset.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace netmgr;

namespace {

constexpr int Subnets = 200;
constexpr int DevicesPerSubnet = 50;

struct BenchInstallation {
    std::filesystem::path root;

    BenchInstallation()
    {
        char pattern[] = "/tmp/orv-startbench-XXXXXX";
        root = ::mkdtemp(pattern);
        for (const char* d : {"bin", "conf/Resources", "conf/Bitmaps", "db", "var/log", "etc", "user"})
            std::filesystem::create_directories(root / d);
        setenv("ORV_ROOT", root.c_str(), 1);
        setenv("ORV_USER_DIR", (root / "user").c_str(), 1);
        setenv("ORV_RUNTIME_DIR", (root / "run").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ORV_START_REPORT", "1", 1);
        setenv("ORV_QUIT_AFTER_START", "1", 1);
        const std::string nm = "\\SOFTWARE\\Corvane\\Orvanto5.1\\";
        auto set = [](const std::string& key, const std::string& value) {
            plat::Registry r;
            r.openKey(key, true);
            r.writeString("Path", value);
        };
        set(nm + "DatabasePath", (root / "db").string() + "/");
        set(nm + "ResourcePath", (root / "conf/Resources").string() + "/");
        set(nm + "Bitmaps", (root / "conf/Bitmaps").string() + "/");
        set("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", (root / "bin").string() + ";");

        plat::db::Database db = OpenNetworkDatabase((root / "db" / NetworkDatabaseFileName).string());
        db.startTransaction();
        plat::db::Query general(db);
        general.setSql("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) "
                       "values (:Id, :Ip, 0, 1, :Alias, '1.3.6.1.4.1.32473.1')");
        int id = 1;
        for (int s = 0; s < Subnets; ++s) {
            for (int d = 1; d <= DevicesPerSubnet; ++d, ++id) {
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
        db.close();
    }
    ~BenchInstallation() { std::filesystem::remove_all(root); }
};

// Runs the program once; the milliseconds it reports, or -1.
double TimedStart()
{
    FILE* out = ::popen(ORVANTO51_PATH " 2>/dev/null", "r");
    if (!out)
        return -1;
    char line[256];
    double ms = -1;
    while (std::fgets(line, sizeof line, out)) {
        long long v = 0;
        if (std::sscanf(line, "tree shown after %lld ms", &v) == 1)
            ms = double(v);
    }
    ::pclose(out);
    return ms;
}

void BM_StartToTreeShown(benchmark::State& state)
{
    static BenchInstallation installation;
    TimedStart();   // the first start writes the default pictures and the module rows
    for (auto _ : state) {
        double ms = TimedStart();
        if (ms < 0) {
            state.SkipWithError("orvanto51 did not report the tree");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["devices"] = Subnets * DevicesPerSubnet;
}
BENCHMARK(BM_StartToTreeShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
