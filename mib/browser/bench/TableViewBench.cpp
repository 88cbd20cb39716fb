// The MIB browser's Table View walk of a table of three columns beside `snmptable -v1` of the same
// table, in a private network namespace: first against Net-SNMP's snmpd, a fast agent, walking
// three columns of ifTable with 1,001 rows (loopback and 500 veth pairs made in the namespace),
// then against snmpsimd serving a 10,000-row table. Both ask for a row's three columns in one
// GetNext, so both send the same requests (counted on each side). Both sides are timed as whole
// processes from fork to exit, each printing one line per row into a pipe the benchmark reads; the
// figure is the median of alternating runs, the least beside it. The cost per row is what the long
// walk takes beyond a walk of a short table (hrStorageTable's few rows, or a one-row table), so
// each side's start-up drops out of it. The Table View asks for the next row as soon as a row is
// listed: the walk pays no timer tick per answer.
#include <bench/support/ProcessWalk.h>
#include <bench/support/WalkTable.h>
#include <bench/support/WarmSnmpd.h>
#include <mib/browser/core/BrowserTransport.h>
#include <mib/browser/query/BrowserQueryAgent.h>
#include <mib/browser/query/BrowserValues.h>
#include <mib/snmptools/query/QueryForm.h>
#include <plat/ListView.h>
#include <plat/db/Database.h>
#include <tests/support/TestSupport.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Long enough that the rows, not the start-up of a Qt program beside that of a small tool, decide
// the processor time per row (snmpsimd takes about a millisecond a request).
constexpr int kRows = 10000;
constexpr const char* kModule = "BENCH-MIB";
constexpr const char* kCommunity = "bench";

// The walking side: a Table View window of the browser on `node`; prints every row's cells.
int walk(const char* database, const char* node, const std::string& community)
{
    int argc = 1;
    char name[] = "tableview";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    maskell::InitSnmpTransport();
    snmpquery::QueryContext ctx;
    ctx.db = plat::db::Database::open(database);
    ctx.selection = [node](std::string& module, std::string& selected) {
        module = kModule;
        selected = node;
        return true;
    };
    ctx.loadText = [community](const std::string& key) {
        return key == "Agent_IP" ? std::string("127.0.0.1") : community;
    };
    auto share = std::make_shared<maskell::BrowserSessionShare>();
    ctx.newAgent = [share] { return std::make_unique<maskell::BrowserQueryAgent>(share); };
    ctx.dialect = &maskell::BrowserDialect();
    ctx.singleStatus = true;
    ctx.tableListingText = "List data...";
    auto* w = new snmpquery::Tbrowser_form(nullptr, 1, std::move(ctx));
    w->showForm();
    // Waits as the program's event loop does, without polling.
    while (w->queryState() == snmpquery::Tbrowser_form::Busy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int rows = w->ListView1->items().count();
    for (int i = 0; i < rows; ++i) {
        plat::ListItem* item = w->ListView1->items().item(i);
        const std::string instance = item->subItems().empty() ? std::string() : item->subItems().back();
        std::printf("%s %s", instance.c_str(), item->caption().c_str());
        for (std::size_t c = 0; c + 1 < item->subItems().size(); ++c)
            std::printf(",%s", item->subItems()[c].c_str());
        std::printf("\n");
    }
    std::fflush(stdout);
    const bool ok = w->status(3) == "Query OK";
    delete w;
    maskell::DoneSnmpTransport();
    return ok ? 0 : 4;
}

// A MIB database holding the tables as the compiler stores them.
void writeDatabase(const std::string& path, const std::vector<orvbench::WalkTableSpec>& tables)
{
    plat::db::Database db = plat::db::Database::create(path);
    db.execute("CREATE TABLE \"BENCH-MIB\" (Label TEXT, OID TEXT, Parent_OID TEXT, Mib_Syntax INTEGER, "
               "ACCESS INTEGER, Composed_Syntax TEXT, Index_Clause TEXT, Sequence_Clause TEXT)");
    for (const orvbench::WalkTableSpec& t : tables) {
        const std::string& p = t.name;
        const std::string& b = t.oid;
        auto row = [&](const std::string& label, const std::string& oid, const std::string& parent, int syntax,
                       int access, const std::string& composed, const std::string& index) {
            db.execute(
                "INSERT INTO \"BENCH-MIB\" VALUES (:l, :o, :p, :s, :a, :c, :i, '')",
                {{"l", label}, {"o", oid}, {"p", parent}, {"s", syntax}, {"a", access}, {"c", composed}, {"i", index}});
        };
        row(p + "Table", b, b.substr(0, b.rfind('.')), 14, 0, "", "");
        row(p + "Entry", b + ".1", b, 15, 0, "", p + "Index - 0+0");
        const std::string labels[3] = {p + "Index", p + "Name", p + "Value"};
        for (int i = 0; i < 3; ++i) {
            const std::string& type = t.types[std::size_t(i)];
            const bool text = type == "OCTET STRING";
            row(labels[i], t.columnOid(i), b + ".1",
                text                  ? 2
                : type == "Counter32" ? 6
                                      : 0,
                2, text ? "DisplayString" : type, "");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--walk") == 0)
        return walk(argv[2], argv[3], argv[4]);

    // Everything below runs in a private network namespace.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return orvbench::fail("could not enter a private network namespace");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    orvtest::TempDir dir;
    ::setenv("ORV_USER_DIR", dir.file("user").c_str(), 1);
    const std::vector<orvbench::WalkTableSpec> tables = {orvbench::snmpdLongTable(), orvbench::snmpdShortTable(),
                                                         orvbench::simLongTable(), orvbench::simShortTable()};
    orvbench::writeWalkTablesMib(ORV_SOURCE_DIR, dir.file("mibs"), tables);
    const std::string database = dir.file("bench.db");
    writeDatabase(database, tables);
    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return orvbench::fail("this program's own file is unknown");
    auto compare = [&](const std::string& community, const orvbench::WalkTableSpec& longTable,
                       const orvbench::WalkTableSpec& shortTable, long rows, const char* agent, int runs,
                       double cpuGoal) {
        return orvbench::compareWithSnmptable({exe, "--walk", database, longTable.name + "Table", community},
                                              {exe, "--walk", database, shortTable.name + "Table", community},
                                              dir.file("mibs"), community, longTable, shortTable, rows, runs,
                                              "Table View walk", "Table View", agent, cpuGoal);
    };
    // ifTable's thousand rows: the wall time per row is held to its goal; the processor time per
    // row is shown, held on the longer table below.
    auto snmpdTable = [&] {
        const std::unique_ptr<orvtest::Snmpd> agent = orvbench::startWarmSnmpd(500);
        if (!agent)
            return orvbench::fail("could not make the interfaces of the table");
        return compare("public", tables[0], tables[1], 0, "snmpd", repetitions, 0);
    };
    auto simTable = [&] {
        orvtest::TempDir data;
        orvbench::writeWalkTables(data.file(std::string(kCommunity) + ".snmprec"), kRows);
        orvtest::SnmpSim sim(data.path(), "127.0.0.1:161");
        // Ten seconds a walk: fewer rounds than the short table's.
        return compare(kCommunity, tables[2], tables[3], kRows, "snmpsimd", std::min(repetitions, 3), 1.2);
    };
    // The longer table is measured whatever the shorter came to.
    return orvbench::measureEach({snmpdTable, simTable});
}
