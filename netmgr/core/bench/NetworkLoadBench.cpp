// The network manager's data half: rebuilding the maps of a database that holds devices only and
// loading domains and devices into model records, for 10,000 devices in 200 subnets; and one save
// that stores 10,000 new devices (goal: under 1 s), also beside the sqlite3 shell running the same
// inserts from a script (goal: at most 4 times its time). The figures end in one table with their goals.
#include <bench/support/GoalTable.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/core/data/NodeIcons.h>
#include <plat/db/Dataset.h>

#include <QImage>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

using namespace netmgr;

namespace {

// Times the rebuild, load and save of network data on one temporary database that the benchmarks
// share. The first call of Db() fills it with device rows, and each benchmark then clears the map
// tables itself, so none depends on which ran before it. The save benchmarks add rows in an id
// range of their own and delete them after each save, which leaves the base devices as they were.
// The last one also times the sqlite3 shell on the same file, and main hands the results to the
// goal table.
constexpr int kSubnets = 200;
constexpr int kDevicesPerSubnet = 50;

struct BenchDb {
    std::filesystem::path dir;
    plat::db::Database db;
    CCompanyInfo companies;
    NodeIconRegistry icons;

    BenchDb()
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/orv-netbench-XXXXXX";
        dir = ::mkdtemp(pattern);
        db = OpenNetworkDatabase((dir / "NodeInfoDB.mdb").string());
        // One transaction spans all 20,000 inserts; without it SQLite would commit each row on its
        // own and the set-up would take far longer.
        db.startTransaction();
        plat::db::Query general(db);
        general.setSql("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) "
                       "values (:Id, :Ip, :Company, 1, :Alias, :Oid)");
        plat::db::Query snmp(db);
        snmp.setSql("insert into IPDeviceSysInfoTab (IP, ModuleName, sysName, sysLocation, sysService, ReadComm, "
                    "WriteComm) values (:Ip, 'vsm7421g', :Name, 'Rack', 6, 'public', 'private')");
        int id = 1;
        for (int s = 0; s < kSubnets; ++s) {
            for (int d = 1; d <= kDevicesPerSubnet; ++d, ++id) {
                // Class B and C networks: 172.16.0.0 .. and 192.168.x.0 ..
                const std::uint32_t net = s < 100 ? (172u << 24) | (16u << 16) | (std::uint32_t(s) << 16)
                                                  : (192u << 24) | (168u << 16) | (std::uint32_t(s - 100) << 8);
                const double ip = AddressToColumn(net + std::uint32_t(d));
                general.paramByName("Id").setAsInteger(id);
                general.paramByName("Ip").setAsFloat(ip);
                general.paramByName("Company").setAsInteger(id % 5);
                general.paramByName("Alias").setAsString("device-" + std::to_string(id));
                general.paramByName("Oid").setAsString("1.3.6.1.4.1.32473." + std::to_string(id % 3));
                general.execute();
                snmp.paramByName("Ip").setAsFloat(ip);
                snmp.paramByName("Name").setAsString("sys-" + std::to_string(id));
                snmp.execute();
            }
        }
        db.commit();
        // Hands out an empty image for whatever name is asked, so the icon registry is filled
        // without picture files on disk.
        struct AnyPicture : PictureLoader {
            NodePicture Load(const std::string&) override { return std::make_shared<const QImage>(); }
        } loader;
        // Only one of the three OIDs given out above is registered, the one of devices with id % 3
        // == 1.
        icons.LoadNodeIcons("/", {}, {{"1.3.6.1.4.1.32473.1", "", "Switch"}}, {}, loader);
    }
    ~BenchDb()
    {
        // Closed by hand because members are destroyed only after this body, when the directory
        // would already be gone.
        db.close();
        std::filesystem::remove_all(dir);
    }
    // Takes the database back to devices without maps, the state a rebuild starts from; the device
    // rows themselves stay.
    void clearMaps()
    {
        db.execute("Delete * From MapTab");
        db.execute("Delete * From DeviceMapRelationTab");
    }
};

BenchDb& Db()
{
    // Built on the first call and destroyed at program exit. The benchmarks call Db() ahead of
    // their timed loops, so filling the tables is not measured.
    static BenchDb db;
    return db;
}

void BM_RebuildMaps(benchmark::State& state)
{
    BenchDb& b = Db();
    for (auto _ : state) {
        // Emptying the tables left by the previous round is kept out of the time.
        state.PauseTiming();
        b.clearMaps();
        state.ResumeTiming();
        int next = 0;
        benchmark::DoNotOptimize(RebuildMaps(b.db, b.companies, next));
    }
}
BENCHMARK(BM_RebuildMaps)->Unit(benchmark::kMillisecond);

void BM_LoadNetwork(benchmark::State& state)
{
    BenchDb& b = Db();
    int next = 0;
    b.clearMaps();
    // The maps are built once before the loop, as loading only reads what a rebuild has stored.
    // Each round's time includes freeing the loaded records, since net goes out of scope inside
    // the loop.
    RebuildMaps(b.db, b.companies, next);
    for (auto _ : state) {
        LoadedNetwork net = LoadNetwork(b.db, b.icons, b.companies);
        benchmark::DoNotOptimize(net.Devices.size());
    }
}
BENCHMARK(BM_LoadNetwork)->Unit(benchmark::kMillisecond);

void BM_RebuildAndLoad(benchmark::State& state)
{
    BenchDb& b = Db();
    for (auto _ : state) {
        state.PauseTiming();
        b.clearMaps();
        state.ResumeTiming();
        int next = 0;
        RebuildMaps(b.db, b.companies, next);
        LoadedNetwork net = LoadNetwork(b.db, b.icons, b.companies);
        benchmark::DoNotOptimize(net.Devices.size());
    }
}
BENCHMARK(BM_RebuildAndLoad)->Unit(benchmark::kMillisecond);

constexpr int kNewDevices = 10000;
// Far above the ids 1 to 10000 of the base devices, so one comparison on DeviceID tells the new
// rows apart.
constexpr int kFirstNewID = 1000000;

// 10,000 new devices (found by a discovery, say), each in a subnet domain.
NodeList NewDeviceNodes(std::vector<CNode*>& tree)
{
    NodeList nodes;
    for (int i = 0; i < kNewDevices; ++i) {
        auto node = std::make_unique<CNode>();
        node->SetNodeKind(DeviceNodeKind);
        node->SetMapID(-1);
        // Spreads the devices evenly over map ids 6 to 205, 50 to each: i = 0 and i = 200 both go
        // to map 6. InsertScript repeats this formula, and the two must stay equal.
        node->SetParentMapID(6 + i % kSubnets);
        node->SetDeviceID(kFirstNewID + i);
        node->SetDeviceType(1);
        node->SetIPAddress(FormatAddress((10u << 24) | std::uint32_t(i + 1)));
        node->SetAliasName("new-" + std::to_string(i));
        node->SetSysName("new-" + std::to_string(i));
        node->SetSysObjectID("1.3.6.1.4.1.32473.1");
        node->SetReadComm("public");
        node->SetWriteComm("private");
        node->SetChangeState(NodeNew);
        tree.push_back(node.get());
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void RemoveNewDevices(plat::db::Database& db)
{
    const std::vector<std::pair<std::string, plat::db::Value>> first = {{"First", kFirstNewID}};
    db.execute("Delete * From DeviceMapRelationTab Where DeviceID>=:First", first);
    db.execute("Delete * From GeneralInfoTab Where DeviceID>=:First", first);
    // The rows of this table are written without a DeviceID, so they are found by name. This
    // relies on NewDeviceNodes and InsertScript both using the prefix "new-", while base devices
    // are named "sys-".
    db.execute("Delete * From IPDeviceSysInfoTab Where sysName like 'new-%'");
}

// The rows the save writes for the new devices, as one sqlite3 script in one transaction.
std::string InsertScript()
{
    std::string script = "BEGIN;\n";
    for (int i = 0; i < kNewDevices; ++i) {
        const int id = kFirstNewID + i;
        const double ip = AddressToColumn((10u << 24) | std::uint32_t(i + 1));
        script +=
            fmt::format("insert into DeviceMapRelationTab (MapID, DeviceID) values ({}, {});\n", 6 + i % kSubnets, id);
        script +=
            fmt::format("insert into GeneralInfoTab (DeviceID, MacAddress, IP, HostName, AliasName, DeviceType, "
                        "DeviceRole, CompanyID, OID, Support1X, IASStatus, IASAddress, ManagerID) values ({}, '', "
                        "{:.1f}, '', 'new-{}', 1, 0, 0, '1.3.6.1.4.1.32473.1', 0, 0, '', 0);\n",
                        id, ip, i);
        script +=
            fmt::format("insert into IPDeviceSysInfoTab (IP, ModuleName, sysName, sysObjectID, sysContact, "
                        "sysUptime, sysLocation, sysService, MacAddress, ReadComm, WriteComm) values ({:.1f}, '', "
                        "'new-{}', '1.3.6.1.4.1.32473.1', '', '', '', 0, '', 'public', 'private');\n",
                        ip, i);
    }
    return script + "COMMIT;\n";
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_SaveNewDevices(benchmark::State& state)
{
    BenchDb& b = Db();
    int next = 0;
    b.clearMaps();
    RebuildMaps(b.db, b.companies, next);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CNode*> tree;
        NodeList nodes = NewDeviceNodes(tree);
        NodeList deleted;
        state.ResumeTiming();
        SaveNetworkChanges(b.db, tree, deleted);
        state.PauseTiming();
        RemoveNewDevices(b.db);
        // The timer must run again before the loop ends, because the library stops it itself after
        // the last round.
        state.ResumeTiming();
    }
    state.counters["devices"] = kNewDevices;
}
// One save per repetition; each repetition calls the function anew and so starts from freshly
// rebuilt maps.
BENCHMARK(BM_SaveNewDevices)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The same save beside the sqlite3 shell running the same inserts in one transaction from a script:
// the counter "ratio" is the save's time over the shell's (goal: at most 4).
void BM_SaveBesideSqlite3(benchmark::State& state)
{
    BenchDb& b = Db();
    int next = 0;
    b.clearMaps();
    RebuildMaps(b.db, b.companies, next);
    const std::filesystem::path script = b.dir / "inserts.sql";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        const std::string text = InsertScript();
        std::fwrite(text.data(), 1, text.size(), f);
        // Closing flushes the buffered text, so the shell later reads a complete script.
        std::fclose(f);
    }
    const std::string shell = "sqlite3 '" + (b.dir / "NodeInfoDB.mdb").string() + "' < '" + script.string() + "'";
    double worst = 0;
    for (auto _ : state) {
        std::vector<CNode*> tree;
        NodeList nodes = NewDeviceNodes(tree);
        NodeList deleted;
        auto start = std::chrono::steady_clock::now();
        SaveNetworkChanges(b.db, tree, deleted);
        const double save = Seconds(start);
        // Removed before the shell runs, so that both start from the same table contents.
        RemoveNewDevices(b.db);
        start = std::chrono::steady_clock::now();
        if (std::system(shell.c_str()) != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
        // Includes starting the shell and parsing the script, not just the inserts.
        const double shellTime = Seconds(start);
        RemoveNewDevices(b.db);
        // Only the save is reported as the benchmark's time; the shell's time enters through the
        // ratio alone. A save of 600 ms beside a shell run of 200 ms gives 3.
        state.SetIterationTime(save);
        worst = std::max(worst, save / shellTime);
    }
    state.counters["ratio"] = worst;
}
BENCHMARK(BM_SaveBesideSqlite3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    // The first text of each row repeats a benchmark function's name and "ratio" the counter set
    // above, so renaming either means changing it here as well.
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_SaveNewDevices", "save of 10,000 new devices", 1000.0, "ms", ""},
         {"BM_SaveBesideSqlite3", "save / sqlite3 script, 10,000 devices", 4.0, "x", "ratio", "sqlite3 shell"},
         {"BM_RebuildAndLoad", "rebuild and load of 10,000 devices", 0, "ms", ""}});
}
