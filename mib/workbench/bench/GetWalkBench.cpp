// "Get Walk" of 10,000 objects beside `snmpbulkwalk -Cr10` of the same objects, both against
// snmpsimd in a private network namespace. Both sides are timed as whole processes from fork to
// exit, each printing one line per object into a pipe the benchmark reads; the figure is the
// median of alternating runs, the least beside it, and each side's requests are counted. The cost
// per object is what the long walk takes beyond a walk of one object, so each side's start-up
// drops out of it. The walk asks for ten objects a request, as
// snmpbulkwalk -Cr10 does, and goes on at once when an answer is listed: it pays no timer tick
// per answer.
#include <bench/support/ProcessWalk.h>
#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <mib/snmptools/walk/WalkForm.h>
#include <plat/ListView.h>
#include <plat/db/Database.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace snmpwalk;

namespace {

constexpr const char* kBase = "1.3.6.1.4.1.99999";
constexpr int kObjects = 10000;
constexpr const char* kCommunity = "bench";

// The walking side: a walk window on the node "bench" (kBase) or "one" (its first object).
int walk(const char* database, const char* node)
{
    int argc = 1;
    char name[] = "getwalk";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    WalkContext ctx;
    ctx.snmp.device.port = 161;
    ctx.snmp.security.version = 1;
    ctx.snmp.security.readCommunity = kCommunity;
    ctx.agentText = [] { return std::string("127.0.0.1"); };
    ctx.selection = [node](std::string& module, std::string& selected) {
        module = "BENCH-MIB";
        selected = node;
        return true;
    };
    ctx.db = plat::db::Database::open(database);
    auto* w = new TWalk_Form(nullptr, std::move(ctx));
    w->showForm();
    QElapsedTimer t;
    t.start();
    while (!w->walked() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int rows = w->ListView1->items().count();
    for (int i = 0; i < rows; ++i) {
        plat::ListItem* item = w->ListView1->items().item(i);
        std::printf("%s = %s\n", item->caption().c_str(), item->subItem(0).c_str());
    }
    std::fflush(stdout);
    const bool ok = w->walkState() == TWalk_Form::Finished;
    delete w;
    return ok ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--walk") == 0)
        return walk(argv[2], argv[3]);

    // Everything below runs in a private network namespace.
    if (!orvtest::enterPrivateNetns(ORV_SOURCE_DIR "/tests/support/netns-run", argc, argv))
        return orvbench::fail("could not enter a private network namespace");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    orvtest::TempDir dir;
    // The walk's state (its engine-boots file, Net-SNMP's folder) stays in the benchmark's folder.
    ::setenv("ORV_USER_DIR", dir.file("user").c_str(), 1);
    {
        std::ofstream rec(dir.file(std::string(kCommunity) + ".snmprec"));
        for (int i = 1; i <= kObjects; ++i)
            rec << kBase << ".1." << i << "|4|object number " << i << "\n";
        rec << kBase << "9.1|2|1\n"; // the first object past the subtree
    }
    const std::string database = dir.file("bench.db");
    {
        plat::db::Database db = plat::db::Database::create(database);
        db.execute("CREATE TABLE \"BENCH-MIB\" (Label TEXT, OID TEXT, Parent_OID TEXT)");
        db.execute("INSERT INTO \"BENCH-MIB\" VALUES ('bench', :o, 'NULL')", {{"o", std::string(kBase)}});
        db.execute("INSERT INTO \"BENCH-MIB\" VALUES ('one', :o, :p)",
                   {{"o", std::string(kBase) + ".1.1"}, {"p", std::string(kBase)}});
    }
    orvtest::SnmpSim sim(dir.path(), "127.0.0.1:161");

    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return orvbench::fail("this program's own file is unknown");
    auto oursOf = [&](const char* node) { return std::vector<std::string>{exe, "--walk", database, node}; };
    auto theirsOf = [](const std::string& oid) {
        return std::vector<std::string>{"snmpbulkwalk", "-M", "/dev/null", "-m",    "",          "-On",
                                        "-v2c",         "-c", kCommunity,  "-Cr10", "127.0.0.1", oid};
    };
    std::vector<orvbench::WalkSide> sides = {{oursOf("bench"), oursOf("one")},
                                             {theirsOf(kBase), theirsOf(std::string(kBase) + ".1.1")}};
    if (!orvbench::timeWalks(sides, repetitions))
        return orvbench::kFailed;
    const orvbench::WalkSide& o = sides[0];
    const orvbench::WalkSide& t = sides[1];
    // A walk of a scalar-like leaf lists the one object below it for snmpbulkwalk and nothing for
    // the walk window (which starts after its node): both short walks stay near empty.
    if (o.longRows != kObjects || t.longRows != kObjects)
        return orvbench::fail("the walks saw " + std::to_string(o.longRows) + " and " + std::to_string(t.longRows) +
                              " objects");
    return orvbench::printWalkTable("Get Walk of " + std::to_string(kObjects) +
                                        " objects against snmpsimd; whole processes, median and least of " +
                                        std::to_string(repetitions) + " alternating runs",
                                    "Get Walk", "bulkwalk", o, t, "object", 1.1)
        .status();
}
