// A topology map of 1,000 devices and 1,000 links: its save (the map's row written inside a
// transaction, its picture folder checked) and its reopening up to the first paint of the map,
// each beside the sqlite3 shell storing and reading the same two blobs with writefile/readfile in
// one run. Goals: the save at most 5 times, the reopening at most 20 times the shell's time.
#include <bench/support/GoalTable.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/views/maps/TopologyForm.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

using namespace netmgr;
using namespace plat::draw;

namespace {

constexpr int kDevices = 1000;
// The MapID under which the window is opened and found again.
constexpr int kTopologyMap = 6;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One installation, main window and map shared by both benchmarks. The window works on inst.db, so
// inst is declared first and would be destroyed last.
struct Bench {
    netmgrtest::Installation inst;
    std::unique_ptr<netmgrtest::StandInWindow> window;
    // The main window's selection keeps a pointer to this node, so it must live as long as the
    // window and the Bench must not be moved.
    CNode topology;

    Bench()
    {
        netmgrtest::RebuildDomains(inst.db);
        window = std::make_unique<netmgrtest::StandInWindow>(inst.db, "", /*mapWindows=*/true);
        topology.SetMapID(kTopologyMap);
        topology.SetMapType(TopologyMapType);
        topology.SetNodeKind(MapNodeKind);
        topology.SetDeviceID(-1);
        topology.SetAliasName("bench");
        // The window must be open before Draw, which places its objects straight on that window.
        Open();
        Draw(Map());
    }
    TmainForm& Main() { return *window->form; }
    // Looked up anew for each use, because Reopen replaces the window. The result is null while no
    // map is open, and the callers use it unchecked, so they may run only between Open and Close.
    TTopologyForm* Map() { return dynamic_cast<TTopologyForm*>(Main().FindTopologyWindow(kTopologyMap)); }
    void Open()
    {
        Main().Selection().CurrentNode = &topology;
        Main().OpenTopologyView();
        // repaint paints at once, where update would only post an event; this brings the first
        // paint into the time Reopen measures.
        Map()->TopologyDrawbox->viewport()->repaint();
    }
    void Close()
    {
        TTopologyForm* w = Map();
        // Without this the close could stop at a question that nobody answers in a benchmark.
        w->CloseWithoutAsking = true;
        w->closeForm();
        // Deferred deletes normally wait for the event loop. Sending them here destroys the old
        // window now, before Reopen starts its clock.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // kDevices in rows of 40 with their labels, each linked to the next.
    static void Draw(TTopologyForm* w)
    {
        // points[i] is the connection point of device i, kept for the link loop.
        std::vector<TcdObject*> points;
        for (int i = 0; i < kDevices; ++i) {
            auto* creator = new TcdLines(w);
            // Set before SetNewObj, so that the picture gets its connection point as it is made.
            creator->SetSlaveObject(w->ConPoint);
            creator->ModifyGenerator([](Generator& g) {
                g.options |= goStretchPicture;
                g.picture = {PictureKind::Icon, 5};
            });
            creator->SetDrawForm(w->TopologyDrawbox);
            // Columns are 150 apart and rows 200: device 0 lies at (100, 100), device 41 in column
            // 1 of row 1 at (250, 300), and the last, 999, at (5950, 4900).
            const QPoint at(100 + 150 * (i % 40), 100 + 200 * (i / 40));
            TcdObject* picture = creator->SetNewObj(at, at + QPoint(100, 100));
            TcdObject* label = w->NodeText->SetNewText(at + QPoint(10, 102), "device-" + std::to_string(i + 1));
            auto s = std::make_unique<OrvantoShapeObject>(picture, creator);
            s->SetKind(Device);
            s->SetObjectID(i + 1);
            s->SetIconIndex(5);
            // The slave point is made together with its picture and has the next number, hence the
            // + 1.
            s->SetConnectPoint(w->TopologyLayerModule->FindObject(w->ConPoint->Number(), picture->Number() + 1));
            s->SetLabel(label);
            // Comes after the setters, so the record takes in the kind, ID, icon, connection point
            // and label.
            s->UpdateData();
            points.push_back(s->GetConnectPoint());
            w->ShapeObjects.push_back(std::move(s));
        }
        // A second loop, since a link needs the points of both its devices. The modulo links
        // device 999 back to device 0, which makes as many links as devices.
        for (int i = 0; i < kDevices; ++i) {
            auto* creator = new TLineDepends(w);
            creator->SetMasterObject(w->LinePoint);
            creator->SetDrawForm(w->TopologyDrawbox);
            TcdObject* link = creator->LinkNewObj(points[i], points[(i + 1) % kDevices]);
            auto s = std::make_unique<OrvantoShapeObject>(link, creator);
            s->SetKind(Link);
            s->SetObjectID(-1);
            s->UpdateData();
            w->ShapeObjects.push_back(std::move(s));
        }
    }
    double Save()
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<StoredMap> maps;
        NodeList deleted;
        // The maps are stored from within the callback, as part of the save, and finished only
        // after it has returned. Both steps count in the measured time.
        SaveNetworkChanges(Main().NodeDatabase, {}, deleted, {}, [&] { maps = Main().StoreTopologyWindows(); });
        Main().FinishStoredMaps(maps);
        return Seconds(start);
    }
    double Reopen()
    {
        // Closing stays outside the measured time. What is not saved is lost here, so a Save must
        // come first.
        Close();
        const auto start = std::chrono::steady_clock::now();
        Open();
        return Seconds(start);
    }
    // The shell storing, then reading, the two blobs of the stored row.
    std::pair<double, double> Shell()
    {
        const std::string dir = inst.root.path();
        const std::string db = dir + "/shell.db";
        const std::string drawing = dir + "/drawing.bin", records = dir + "/records.bin";
        // Copies the blobs of the saved row into files before the clock starts, so the shell
        // stores the same bytes as the map's save did.
        std::system(("sqlite3 '" + inst.db.path() + "' \"select writefile('" + drawing +
                     "', ImageObjectInfo), writefile('" + records +
                     "', ObjectGroupInfo) from TologyInfoTab\" > /dev/null")
                        .c_str());
        std::system(
            ("sqlite3 '" + db + "' 'create table if not exists T (Id integer primary key, A blob, B blob)'").c_str());
        auto start = std::chrono::steady_clock::now();
        // The fixed Id with "insert or replace" keeps the table at one row however often this
        // runs. The time includes starting the sqlite3 process.
        std::system(("sqlite3 '" + db + "' \"insert or replace into T values (1, readfile('" + drawing +
                     "'), readfile('" + records + "'))\"")
                        .c_str());
        const double store = Seconds(start);
        start = std::chrono::steady_clock::now();
        // writefile makes the shell read both blobs in full and write them out; only the byte
        // counts it prints are thrown away.
        std::system(("sqlite3 '" + db + "' \"select writefile('" + dir + "/a.bin', A), writefile('" + dir +
                     "/b.bin', B) from T\" > /dev/null")
                        .c_str());
        return {store, Seconds(start)};
    }
};

Bench& TheBench()
{
    // Built on first use, after the application object that widgets need. It is never deleted, so
    // no window is torn down during static destruction.
    static Bench* bench = [] {
        plat::testing::ensureApplication();
        return new Bench();
    }();
    return *bench;
}

// Our time for each iteration; the counter "ratio" is the worst of ours over the shell's.
void Beside(benchmark::State& state, const std::function<double(Bench&)>& ours,
            const std::function<double(Bench&)>& shell)
{
    Bench& b = TheBench();
    double worst = 0;
    for (auto _ : state) {
        const double time = ours(b);
        state.SetIterationTime(time);
        // The shell runs inside the loop but does not count as iteration time, since only the
        // value given to SetIterationTime does. With 12 ms for ours and 4 ms for the shell the
        // ratio is 3.
        worst = std::max(worst, time / shell(b));
    }
    state.counters["ratio"] = worst;
}

void BM_SaveBesideSqlite3(benchmark::State& state)
{
    Beside(
        state, [](Bench& b) { return b.Save(); }, [](Bench& b) { return b.Shell().first; });
}
// One iteration per repetition, so each of the three repetitions reports the ratio of a single
// pair of runs.
BENCHMARK(BM_SaveBesideSqlite3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

void BM_ReopenBesideSqlite3(benchmark::State& state)
{
    // The drawn map exists only in the window until it is saved. This save lets the benchmark run
    // alone: Reopen needs the stored map, and Shell needs its blobs.
    TheBench().Save();
    Beside(
        state, [](Bench& b) { return b.Reopen(); }, [](Bench& b) { return b.Shell().second; });
}
BENCHMARK(BM_ReopenBesideSqlite3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    // The first name in each goal matches a benchmark above and "ratio" the counter set in Beside;
    // renaming one means changing both places.
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_SaveBesideSqlite3", "map save / sqlite3 writing its blobs", 5.0, "x", "ratio", "sqlite3 shell"},
         {"BM_ReopenBesideSqlite3", "map reopening to first paint / sqlite3 reading", 20.0, "x", "ratio",
          "sqlite3 shell"}});
}
