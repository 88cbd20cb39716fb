// The tree window of a generated module of 5,000 and of 50,000 objects, from the module stored in
// the MIB database to its whole tree shown, beside `snmptranslate -Tp` of the same module (the peer
// reads the module's source and prints its tree, a line per node). Both sides are timed as whole
// processes from fork to exit, each printing a line per node into a pipe the benchmark reads; our
// side also tells the time from the window's making (the module is stored) to its last node shown,
// which is the figure the module's size must not make more than linearly longer. The figures are
// the median of alternating runs, the least beside it.
//
// Goals: the 50,000-object tree shown (whole process) within twice the peer's time, and the
// 50,000 / 5,000 ratio of the time from store to tree at most 12 (ten times the objects).
//
//   build-release/bench/mib_tree_load_bench [repetitions]
#include <bench/support/CompareTable.h>
#include <bench/support/ProcessWalk.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/tree/TreeWindow.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "GEN-MIB";
constexpr int kSizes[] = {5000, 50000};

// A module of `objects` objects: groups of one OBJECT IDENTIFIER node, a table, its entry and
// seven columns under a module identity.
std::string GeneratedModule(int objects)
{
    std::string out = std::string(kModule) +
                      " DEFINITIONS ::= BEGIN\n"
                      "IMPORTS MODULE-IDENTITY, OBJECT-TYPE, Integer32, Counter32, enterprises FROM SNMPv2-SMI\n"
                      "        DisplayString FROM SNMPv2-TC;\n"
                      "genMIB MODULE-IDENTITY LAST-UPDATED \"202001010000Z\" ORGANIZATION \"o\" CONTACT-INFO \"c\"\n"
                      "    DESCRIPTION \"A generated module.\" ::= { enterprises 99999 }\n";
    static const char* const kColumnTypes[] = {"Integer32",     "DisplayString", "Counter32", "Integer32",
                                               "DisplayString", "Counter32",     "Integer32"};
    for (int g = 1; g <= objects / 10; ++g) {
        const std::string n = std::to_string(g);
        out += "genGroup" + n + " OBJECT IDENTIFIER ::= { genMIB " + n + " }\n";
        out += "genTable" + n + " OBJECT-TYPE SYNTAX SEQUENCE OF GenEntry" + n +
               " MAX-ACCESS not-accessible STATUS current DESCRIPTION \"t\" ::= { genGroup" + n + " 1 }\n";
        out += "genEntry" + n + " OBJECT-TYPE SYNTAX GenEntry" + n +
               " MAX-ACCESS not-accessible STATUS current DESCRIPTION \"e\" INDEX { gen" + n + "c1 } ::= { genTable" +
               n + " 1 }\n";
        out += "GenEntry" + n + " ::= SEQUENCE {";
        for (int c = 1; c <= 7; ++c)
            out += std::string(c > 1 ? "," : "") + " gen" + n + "c" + std::to_string(c) + " " + kColumnTypes[c - 1];
        out += " }\n";
        for (int c = 1; c <= 7; ++c)
            out += "gen" + n + "c" + std::to_string(c) + " OBJECT-TYPE SYNTAX " + kColumnTypes[c - 1] +
                   " MAX-ACCESS read-only STATUS current DESCRIPTION \"c\" ::= { genEntry" + n + " " +
                   std::to_string(c) + " }\n";
    }
    return out + "END\n";
}

// Our side: the tree window of the stored module, made and shown, until its last node is added
// and painted; a line per node of the tree on standard output, the milliseconds from the
// window's making to then into `timeFile`.
int ShowTree(const char* database, const char* timeFile)
{
    int argc = 1;
    char name[] = "tree_load";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    plat::db::Database db = plat::db::Database::open(database);
    const auto start = std::chrono::steady_clock::now();
    auto* w = new mibtree::TMDIChild(nullptr, 1, kModule, db);
    w->showForm();
    while (w->filling())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string lines;
    for (QTreeWidgetItemIterator it(w->MibTree); *it; ++it)
        lines += plat::fromQ((*it)->text(0)) + "\n";
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
    std::ofstream(timeFile) << ms << "\n";
    delete w;
    return 0;
}

struct Size {
    int objects = 0;
    std::unique_ptr<mibctest::FreshDatabase> db;
    std::string mibFolder;
    orvbench::Samples ours, oursInWindow, peer;
    long ourLines = 0, peerLines = 0;
    std::string failure; // why this size's figures could not be measured; the other size's still are
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--tree") == 0)
        return ShowTree(argv[2], argv[3]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string exe = orvbench::selfExe();
    if (exe.empty())
        return orvbench::fail("this program's own file is unknown");
    orvtest::TempDir dir;
    std::vector<Size> sizes;
    for (int objects : kSizes) {
        Size s;
        s.objects = objects;
        s.mibFolder = dir.path() + "/mibs" + std::to_string(objects);
        std::filesystem::create_directories(s.mibFolder);
        for (const char* base : {"SNMPv2-SMI", "SNMPv2-TC", "SNMPv2-CONF"})
            std::filesystem::copy_file(std::string(ORV_SOURCE_DIR) + "/tests/data/mibs/ietf/" + base,
                                       s.mibFolder + "/" + base);
        const std::string file = s.mibFolder + "/" + kModule;
        std::ofstream(file) << GeneratedModule(objects);
        s.db = std::make_unique<mibctest::FreshDatabase>();
        const auto start = std::chrono::steady_clock::now();
        if (mibctest::StoreFiles(*s.db, {file}, {}) != 1)
            s.failure = "the module of " + std::to_string(objects) + " objects was not stored";
        else
            std::printf("module of %d objects compiled and stored in %.0f ms\n", objects,
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        sizes.push_back(std::move(s));
    }
    const std::string timeFile = dir.path() + "/shown-ms";
    for (int r = 0; r <= repetitions; ++r) {
        for (Size& s : sizes) {
            if (!s.failure.empty())
                continue;
            const std::vector<std::string> ours{exe, "--tree", s.db->path, timeFile};
            const std::vector<std::string> peer{"snmptranslate", "-M", s.mibFolder, "-m", kModule, "-Tp"};
            const orvbench::ProcessRun o = orvbench::runProcess(ours);
            const orvbench::ProcessRun t = orvbench::runProcess(peer);
            if (!o.ok || !t.ok) {
                s.failure = "a run failed: " + (o.ok ? t.failure(peer) : o.failure(ours));
                continue;
            }
            s.ourLines = o.lines;
            s.peerLines = t.lines;
            if (r == 0)
                continue; // the first round warms the caches
            s.ours.add(o.wall * 1e3);
            s.peer.add(t.wall * 1e3);
            std::ifstream in(timeFile);
            double ms = 0;
            in >> ms;
            s.oursInWindow.add(ms);
        }
    }
    for (Size& s : sizes)
        if (s.failure.empty() && (s.ourLines < s.objects || s.peerLines < s.objects))
            s.failure = "the trees of " + std::to_string(s.objects) + " objects showed " + std::to_string(s.ourLines) +
                        " and " + std::to_string(s.peerLines) + " lines";
    const Size& small = sizes[0];
    const Size& large = sizes[1];
    std::printf("tree lines: %ld and %ld (ours), %ld and %ld (snmptranslate)\n", small.ourLines, large.ourLines,
                small.peerLines, large.peerLines);
    orvbench::Outcome outcome = orvbench::printCompareTable(
        "A generated module's tree: stored module to the whole tree shown, beside snmptranslate -Tp of its source; "
        "median and least of " +
            std::to_string(repetitions) + " alternating runs",
        "tree", "snmptr",
        {{"5,000 objects, whole process (ms)", small.ours, small.peer, 0, false, small.failure},
         {"50,000 objects, whole process (ms)", large.ours, large.peer, 2.0, false, large.failure},
         {"5,000 objects, store to tree shown (ms)", small.oursInWindow, {}, 0, false, small.failure},
         {"50,000 objects, store to tree shown (ms)", large.oursInWindow, {}, 0, false, large.failure}});
    const std::string failure = !small.failure.empty() ? small.failure : large.failure;
    outcome += orvbench::printFigure("store to tree shown, 50,000 / 5,000 objects",
                                     failure.empty() ? orvbench::medianRatio(large.oursInWindow, small.oursInWindow)
                                                     : orvbench::Figure::failed(failure),
                                     12.0);
    return outcome.status();
}
