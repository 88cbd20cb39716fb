// The main window's part in storing and reopening topology maps: the opening of a map window
// from its stored row, the save of the open map windows, the question before a changed map
// closes, and the commands that reach into open maps (labels, deleted devices, the device menu's
// colour and stacking).
#include "MainForm.h"

#include <netmgr/ui/SmallDialogs.h>
#include <netmgr/views/maps/TopologyForm.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Paths.h>
#include <plat/TreeView.h>

#include <QImage>

#include <algorithm>
#include <stdexcept>

namespace netmgr {

namespace {

// Every open map window, first to last.
std::vector<TMapWindow*> MapWindows(const QMdiArea* area)
{
    std::vector<TMapWindow*> maps;
    for (plat::Form* child : plat::mdiChildren(area))
        if (auto* map = qobject_cast<TMapWindow*>(child); map && child->objectName() != kListViewFormName)
            maps.push_back(map);
    return maps;
}

// Why a stored map does not open.
std::string CannotOpen(const CNode& topology, const std::exception& e)
{
    return "The map of topology " + topology.GetAliasName() + " cannot be opened: " + e.what();
}

} // namespace

void TmainForm::OpenTopologyView()
{
    CNode* node = selection_.CurrentNode;
    if (!node || node->IsDevice())
        return;
    // One window per topology: an open one is raised.
    if (TMapWindow* open = FindTopologyWindow(node->GetMapID())) {
        open->showForm();
        return;
    }
    if (!parts_.MapWindows)
        return;
    ShapeRecordList.Clear();
    for (TRecordList& list : MapClipboardLists)
        list.Clear();

    // The stored map: its row, its records (into ShapeRecordList) and its background picture.
    std::optional<MapStoredForm> stored;
    try {
        if (std::optional<TopologyRow> row = ReadTopologyRow(NodeDatabase, node->GetMapID())) {
            stored.emplace();
            stored->Row = std::move(*row);
            if (!stored->Row.ObjectGroupInfo.empty())
                ShapeRecordList.LoadFromBytes(stored->Row.ObjectGroupInfo);
        }
    } catch (const std::exception& e) {
        ShapeRecordList.Clear();
        plat::ShowMessage(CannotOpen(*node, e));
        return;
    }
    if (stored) {
        // A picture that cannot be read is reported and left out; the .bmp is read last and stays.
        for (const char* ext : kBackgroundExtensions) {
            const std::string path = TopologyPicturePath(TopologyPath, stored->Row.TopologyID, ext);
            if (!plat::fileExists(path))
                continue;
            std::string bytes;
            QImage picture;
            if (!plat::readFile(path, bytes, nullptr, kMaxPictureBytes) ||
                !picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
                plat::ShowMessage("Can not open picture " + path);
                continue;
            }
            stored->BackgroundFileExt = ext;
            stored->BackgroundFile.assign(bytes.begin(), bytes.end());
        }
    }

    TMapWindow* window = new TTopologyForm(*this);
    if (!window)
        return;
    TopologyCreated = false;
    // The window takes the stored TopologyID, else its node's; a node without one takes the next
    // free id, so no two maps share one.
    int id = stored ? stored->Row.TopologyID : node->GetTopologyID();
    if (id <= 0)
        id = NextTopologyID;
    node->SetTopologyID(id);
    NextTopologyID = std::max(NextTopologyID, id + 1);
    window->TopologyID = id;
    window->ViewScale = 1.0f;
    window->TopologyMapID = node->GetMapID();
    if (stored) {
        try {
            window->LoadStoredForm(*stored);
        } catch (const std::exception& e) {
            ShapeRecordList.Clear();
            delete window;
            plat::ShowMessage(CannotOpen(*node, e));
            return;
        }
    }
    window->setCaption(" Topology of " + node->GetAliasName());
    window->setMdiParent(MdiArea);
    window->showForm();
    window->SetViewScale(window->ViewScale);
    window->UpdateZoomMenu();
    window->SavedForm = window->StoredForm();
    if (!TreeViewForm)
        return;
    plat::TreeView* tree = TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i) {
        CNode* r = RecordOf(tree->items().item(i));
        if (r && !r->IsDevice() && r->GetMapID() == window->TopologyMapID) {
            if (ListViewForm)
                ListViewForm->List()->clearSelection();
            tree->setSelected(tree->items().item(i));
            UpdateMenus(r, false);
            break;
        }
    }
}

std::vector<StoredMap> TmainForm::StoreTopologyWindows()
{
    std::vector<StoredMap> stored;
    const std::vector<TMapWindow*> maps = MapWindows(MdiArea);
    for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
        TMapWindow* map = *it;
        map->PrepareStore();
        MapStoredForm form = map->StoredForm();
        WriteTopologyRow(NodeDatabase, form.Row);
        const std::string folder = TopologyPictureFolder(TopologyPath);
        if (!plat::makeDirs(folder))
            throw std::runtime_error("Cannot directory." + folder);
        stored.push_back({map, std::move(form)});
    }
    return stored;
}

void TmainForm::FinishStoredMaps(const std::vector<StoredMap>& maps)
{
    for (const StoredMap& m : maps) {
        const MapStoredForm& form = m.Form;
        const int id = form.Row.TopologyID;
        // At most one picture of a map is left, of the kind it shows.
        if (!form.BackgroundFileExt.empty()) {
            const std::string path = TopologyPicturePath(TopologyPath, id, form.BackgroundFileExt);
            // A picture the map opened with or was last saved with is on disk already.
            const bool written = m.Window && m.Window->SavedForm.BackgroundFileExt == form.BackgroundFileExt &&
                                 m.Window->SavedForm.BackgroundFile == form.BackgroundFile && plat::fileExists(path);
            std::string error;
            if (!written && !form.BackgroundFile.empty() &&
                !plat::writeFileAtomic(path,
                                       std::string_view(reinterpret_cast<const char*>(form.BackgroundFile.data()),
                                                        form.BackgroundFile.size()),
                                       &error))
                AddMessage("Cannot write the background picture " + path + ": " + error);
            for (const char* ext : kBackgroundExtensions) {
                const std::string other = TopologyPicturePath(TopologyPath, id, ext);
                if (ext != form.BackgroundFileExt && plat::fileExists(other) && std::remove(other.c_str()) != 0)
                    AddMessage("Cannot remove the background picture " + other);
            }
        }
        if (m.Window)
            m.Window->SavedForm = form;
    }
}

bool TmainForm::ConfirmMapClose(TMapWindow& map)
{
    if (map.CloseWithoutAsking || !map.HasUnsavedEdits())
        return true;
    SaveConfirmed = false;
    {
        TMsgYesNOForm ask(*this, this);
        ask.Label1->setText("Save to databse");
        ask.showModal();
    }
    if (!SaveConfirmed)
        return true; // the edits are dropped
    if (!SaveToDatabase())
        return false; // nothing was saved: the map stays open
    TMessageForm done(nullptr);
    done.Label1->setText("Save Complete");
    done.showModal();
    return true;
}

void TmainForm::CloseTopologyWindow(int mapID)
{
    if (TMapWindow* map = FindTopologyWindow(mapID)) {
        map->CloseWithoutAsking = true;
        map->closeForm();
    }
}

void TmainForm::SetDeviceLabels(int deviceID, const std::string& text)
{
    for (TMapWindow* map : MapWindows(MdiArea))
        map->SetDeviceLabel(deviceID, text);
}

void TmainForm::RemoveDeviceFromMap(int deviceID, int topologyMapID)
{
    if (TMapWindow* map = FindTopologyWindow(topologyMapID))
        map->RemoveDeviceFromMap(deviceID);
}

void TmainForm::Color1Click()
{
    TMapWindow* map = ActiveMapWindow();
    if (!map)
        return;
    if (std::optional<plat::TColor> chosen = plat::colorDialog(map, plat::clBlack))
        map->ColorSelectedObjects(*chosen);
}

void TmainForm::StackMapSelection(bool toFront)
{
    if (TMapWindow* map = ActiveMapWindow())
        map->StackSelectedObjects(toFront);
}

} // namespace netmgr
