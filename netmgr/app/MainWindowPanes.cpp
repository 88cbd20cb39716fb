// The tree and list panes inside the network manager's main window: the main window's selection,
// menus, image lists and commands as the panes' host, and the panes made on it.
#include "MainForm.h"

#include <netmgr/ui/DrawToolForm.h>
#include <netmgr/views/FindDeviceInTreeForm.h>
#include <netmgr/views/ListViewForm.h>
#include <netmgr/views/StatisticsForms.h>
#include <netmgr/views/TreeViewForm.h>
#include <plat/Mdi.h>
#include <plat/TreeView.h>

#include <QAction>
#include <QLayout>

namespace netmgr {

namespace {

using views::HostMenuItem;

const char* itemName(HostMenuItem item)
{
    switch (item) {
    case HostMenuItem::EditDevice1: return "EditDevice1";
    case HostMenuItem::EditDomain1: return "EditDomain1";
    case HostMenuItem::MIBs1: return "MIBs1";
    case HostMenuItem::View3: return "View3";
    case HostMenuItem::Window1: return "Window1";
    case HostMenuItem::ListView1: return "ListView1";
    case HostMenuItem::MinimizeAll1: return "MinimizeAll1";
    case HostMenuItem::Cascade1: return "Cascade1";
    case HostMenuItem::TileHorizontally1: return "TileHorizontally1";
    case HostMenuItem::TileVertically1: return "TileVertically1";
    }
    return "";
}

class MainWindowHost : public views::PaneHost {
public:
    explicit MainWindowHost(TmainForm& main) : PaneHost(main.Selection()), main_(main) {}

    LoadedNetwork ReadNetwork() override
    {
        LoadedNetwork net = LoadNetwork(main_.NodeDatabase, main_.IconList, main_.CompanyInfo);
        for (const std::string& skipped : net.Skipped)
            main_.AddMessage(skipped);
        return net;
    }
    plat::TreeNode* FindCurrentDomainNode() override { return main_.FindCurrentDomainNode(); }
    views::ListViewForm* NewListPane() override { return dynamic_cast<views::ListViewForm*>(main_.EnsureListPane()); }

    QWidget* MainWindow() override { return &main_; }
    QMdiArea* MdiArea() override { return main_.MdiArea; }
    plat::ImageList* TreeNodeImages() override { return main_.TreeNodeImageList; }
    plat::ImageList* LargeNodeImages() override { return main_.ListViewNodeImageList; }
    plat::ImageList* SmallNodeImages() override { return main_.SmallListViewNodeImageList; }
    void ShowStatus(int panel, const std::string& text, bool startupToo) override
    {
        main_.SetStatusText(panel, text);
        if (startupToo)
            main_.SetStartupStatus(text);
    }
    void RepaintStatus() override { main_.repaint(); }
    std::string ResourcePath() override
    {
        std::string path = main_.ResourcePath;
        if (!path.empty() && path.back() != '/' && path.back() != '\\')
            path += '/';
        return path;
    }

    void EnableMenuItem(HostMenuItem item, bool on) override
    {
        if (QAction* a = main_.Item(itemName(item)))
            a->setEnabled(on);
    }
    void CheckMenuItem(HostMenuItem item, bool on) override
    {
        if (QAction* a = main_.Item(itemName(item)))
            a->setChecked(on);
    }
    plat::ViewStyle CheckedViewStyle() override
    {
        const std::pair<const char*, plat::ViewStyle> styles[] = {
            {"SmallIcon1", plat::vsSmallIcon}, {"List1", plat::vsList}, {"Report1", plat::vsReport}};
        for (const auto& [name, style] : styles)
            if (QAction* a = main_.Item(name); a && a->isChecked())
                return style;
        return plat::vsIcon;
    }
    QMenu* DeviceMenu() override { return main_.DeviceMenu; }
    QMenu* DomainMenu() override { return main_.DomainMenu; }
    // The pane's flag is the rules' flag: set when the current object is the domain the list shows
    // with none of its items chosen, clear for a node clicked in the tree or an item of the list.
    void UpdateMenus(CNode* node, bool noItemChosen, CNode*) override
    {
        main_.SelectionInList = noItemChosen;
        // The current domain's tree node: the pane has just set it (never a device's node).
        if (Selection().CurrentDomainNode)
            main_.CurrentTreeNode = Selection().CurrentDomainNode;
        main_.UpdateMenus(node, noItemChosen);
    }

    void RunDeviceModule(CNode* node) override
    {
        if (node)
            main_.RunDeviceModule(*node);
    }
    void DeleteSelection() override { main_.DeleteSelection(); }
    void ClipboardTaken() override { main_.ClearClipboard(); }
    void OpenTopologyView() override { main_.OpenTopologyView(); }
    plat::Form* FindTopologyWindow(int mapID) override { return main_.FindTopologyWindow(mapID); }
    void MarkDeviceInTopology(plat::Form* window, int deviceID) override
    {
        if (auto* map = qobject_cast<TMapWindow*>(window))
            map->MarkDevice(deviceID);
    }
    void SetDeviceImage(int deviceID, int imageIndex) override { main_.ShowDeviceOnMaps(deviceID, imageIndex); }
    void DisableDrawingTools() override
    {
        if (main_.DrawToolForm)
            main_.DrawToolForm->DisableTools();
    }

private:
    TmainForm& main_;
};

// Holds the host so that it outlives the pane that refers to it.
struct HostHolder {
    std::unique_ptr<MainWindowHost> OwnedHost;
};

// The tree pane of a main window owns the host the panes share.
class MainWindowTreePane : private HostHolder, public views::TreeViewForm {
public:
    MainWindowTreePane(std::unique_ptr<MainWindowHost> host, QWidget* parent)
        : HostHolder{std::move(host)}, views::TreeViewForm(*OwnedHost, parent)
    {}
};

} // namespace

TTreePane* TmainForm::NewTreePane()
{
    auto* pane = new MainWindowTreePane(std::make_unique<MainWindowHost>(*this), nullptr);
    views::PaneHost* host = &pane->Host();
    // The commands that open the find dialog and the statistics windows: each opens a new one.
    auto open = [this, pane](const char* item, std::function<void()> action) {
        if (QAction* a = Item(item))
            QObject::connect(a, &QAction::triggered, pane, action);
    };
    auto find = [host] { (new views::FindDeviceInTreeForm(*host))->showForm(); };
    open("F1", find);
    open("FinToolButton", find);
    open("View1", [host] { (new views::TreeBasicInformationForm(*host))->showForm(); });
    open("BasicInfomation1", [host] { (new views::DomainBasicInfomationForm(*host))->showForm(); });
    return pane;
}

TListPane* TmainForm::NewListPane()
{
    auto* tree = dynamic_cast<MainWindowTreePane*>(TreeViewForm);
    if (!tree)
        return nullptr;
    return new views::ListViewForm(tree->Host());
}

} // namespace netmgr
