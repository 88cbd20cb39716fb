// The tree pane's share of the network manager's start-up: 10,000 device records in 200 subnets
// hung on the tree with their progress texts (the database read is measured by the core's bench).
#include <bench/support/GoalTable.h>
#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/views/TreeViewForm.h>
#include <plat/ImageList.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <memory>

using namespace netmgr;
using namespace netmgr::views;

namespace {

constexpr int kSubnets = 200;
// 200 subnets with 50 devices each give the 10,000 devices named in the goal table.
constexpr int kDevicesPerSubnet = 50;

// A host without a real main window: menu and topology calls do nothing, and the status calls only
// store the text or count.
class BenchHost : public PaneHost {
public:
    QWidget* MainWindow() override { return &window; }
    QMdiArea* MdiArea() override { return &area; }
    plat::ImageList* TreeNodeImages() override { return &images; }
    plat::ImageList* LargeNodeImages() override { return &images; }
    plat::ImageList* SmallNodeImages() override { return &images; }
    void ShowStatus(int, const std::string& text, bool) override { status = text; }
    // Counts repaints without drawing, so the measured time includes making the texts but not
    // painting a status bar.
    void RepaintStatus() override { ++paints; }
    std::string ResourcePath() override { return "/nonexistent/"; }
    void EnableMenuItem(HostMenuItem, bool) override {}
    void CheckMenuItem(HostMenuItem, bool) override {}
    plat::ViewStyle CheckedViewStyle() override { return plat::vsReport; }
    QMenu* DeviceMenu() override { return nullptr; }
    QMenu* DomainMenu() override { return nullptr; }
    void UpdateMenus(CNode*, bool, CNode*) override {}
    void RunDeviceModule(CNode*) override {}
    void DeleteSelection() override {}
    void OpenTopologyView() override {}
    plat::Form* FindTopologyWindow(int) override { return nullptr; }
    void MarkDeviceInTopology(plat::Form*, int) override {}
    void SetDeviceImage(int, int) override {}

    QWidget window;
    QMdiArea area;
    plat::ImageList images;
    std::string status;
    int paints = 0;
};

// Makes a map node record; DeviceID -1 keeps it apart from the devices, whose IDs start at 1.
std::unique_ptr<CNode> MapRecord(int mapID, const std::string& name, int parent, int type)
{
    auto n = std::make_unique<CNode>();
    n->SetMapID(mapID);
    n->SetParentMapID(parent);
    n->SetMapType(type);
    n->SetDeviceID(-1);
    n->SetListTexts(name, "", "", "");
    return n;
}

// Times one full load, including the creation of the records, because the loaders consume their
// lists and each pass needs new ones.
void BM_LoadTree(benchmark::State& state)
{
    // QApplication keeps references to argc and argv, so they have to live as long as the static
    // application object.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Must be set before QApplication is constructed, which picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because a process may have only one application object, while this function is
    // entered again for each repetition.
    static QApplication app(argc, argv);
    // Declared before the tree and so destroyed after it; the tree's destructor still writes to
    // the host.
    BenchHost host;
    TreeViewForm tree(host);
    for (auto _ : state) {
        NodeList domains;
        domains.push_back(MapRecord(1, "Root", -1, 0));
        domains.push_back(MapRecord(2, "Ethernet", 1, 1));
        domains.push_back(MapRecord(3, "CompanyGroup", 1, 2));
        domains.push_back(MapRecord(4, "Favorite", 1, 3));
        domains.push_back(MapRecord(5, "Topology", 1, 5));
        NodeList devices;
        for (int s = 0; s < kSubnets; ++s) {
            // Subnets get the MapIDs 6 to 205 below Ethernet (2), following the five fixed nodes.
            domains.push_back(MapRecord(6 + s, "10." + std::to_string(s) + ".0.0", 2, 1));
            for (int d = 0; d < kDevicesPerSubnet; ++d) {
                auto n = std::make_unique<CNode>();
                n->SetMapID(-1);
                // IDs run from 1 to 10,000 without gaps; subnet 1, device 0 gets 1 * 50 + 0 + 1 =
                // 51.
                n->SetDeviceID(s * kDevicesPerSubnet + d + 1);
                n->SetParentMapID(6 + s);
                n->SetNodeKind(DeviceNodeKind);
                n->SetListTexts("device-" + std::to_string(n->GetDeviceID()), "Lab", "Router/Switch", "General");
                devices.push_back(std::move(n));
            }
        }
        // 6 + 200 = 206 is the first unused MapID. The domains have to be loaded first, since
        // LoadDevices skips devices whose domain is not in the tree.
        tree.LoadDomains(std::move(domains), 6 + kSubnets);
        tree.LoadDevices(std::move(devices));
        benchmark::DoNotOptimize(tree.treeView->items().count());
    }
    // The host is new for each repetition, so the counter covers a single load.
    state.counters["paints"] = host.paints;
}
// One load per repetition, repeated five times.
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Both rows come from the same benchmark: the first reports its time, the second its "paints"
    // counter.
    return orvbench::RunWithGoals(argc, argv,
                                  {{"BM_LoadTree", "tree of 10,000 devices in 200 subnets", 0, "ms"},
                                   {"BM_LoadTree", "  paints", 0, "", "paints"}});
}
