/*
 * Builds a running main window on a test installation and gives tests the moves of a user on it.
 * MapsInstallation fills the database first; Start then opens the window on it and finds the tree,
 * and Stop destroys it, so a test can stop, change files and start again on the same installation.
 * Helpers act through mouse, key and drop events or triggered actions. Map positions are given in
 * drawing units and converted to viewport pixels just before use. Nodes, maps and shapes come back
 * as plain pointers that belong to the window.
 */
#pragma once
// The topology map windows inside the network manager's main window with its real panes: an
// installation with domains and devices, the main window started (and started again) on it, and
// what a user does on the tree, the list pane and a map.
#include <netmgr/app/MainForm.h>
#include <netmgr/app/TopologyDialogs.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/ui/DrawToolForm.h>
#include <netmgr/views/ListViewForm.h>
#include <netmgr/views/TreeViewForm.h>
#include <netmgr/views/maps/TopologyForm.h>
#include <plat/Events.h>
#include <plat/Mdi.h>
#include <plat/Paths.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>

#include <sys/stat.h>

namespace netmgrtest {

using namespace netmgr;
using plat::draw::TcdObject;

// Writes a small JPEG picture and returns its path.
inline std::string WritePicture(const std::string& folder, const std::string& name, QColor colour)
{
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(colour);
    const std::string path = folder + "/" + name;
    img.save(QString::fromStdString(path), "JPG");
    return path;
}

// Domains Net10 (with the subdomain Sub10) and four devices in Net10.
struct MapsInstallation : Installation {
    MapsInstallation()
    {
        netmgrtest::RebuildDomains(db);
        netmgrtest::AddDomain(db, 6, "Net10", 2);
        netmgrtest::AddDomain(db, 7, "Sub10", 6);
        const char* devices[] = {"core", "printer", "switch", "router"};
        for (int id = 1; id <= 4; ++id)
            netmgrtest::AddDevice(db, id, devices[id - 1], "10.0.0." + std::to_string(id + 4), 1, 6);
        // A web browser is installed (the download offer opens it).
        netmgrtest::SetPath("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
                            root.file("bin") + ";");
        // The row belongs to core. The blank inside the read community lets a test see that it
        // reaches a started program as part of one argument.
        db.execute("insert into IPDeviceSysInfoTab (IP, ReadComm, WriteComm) values (:Ip, 'pub lic', 'private')",
                   {{"Ip", AddressToColumn(*ParseAddress("10.0.0.5"))}});
    }
};

class MapsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        Start();
    }
    void TearDown() override { Stop(); }

    // The start-up dialog is answered by `outer` when given (which then also hears the messages).
    void Start(plat::testing::ScriptedResponder* outer = nullptr)
    {
        // Without an outer responder a local one is made here and lives until Start returns, which
        // covers the dialog shown during start-up.
        std::optional<plat::testing::ScriptedResponder> own;
        plat::testing::ScriptedResponder& r = outer ? *outer : own.emplace();
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        MainWindowParts parts = netmgrtest::TestParts();
        parts.MapWindows = true;
        form = std::make_unique<TmainForm>(inst.db, std::move(parts));
        form->resize(1300, 900);
        form->showForm();
        form->FormActivate();
        tree = dynamic_cast<views::TreeViewForm*>(form->TreeViewForm);
        ASSERT_NE(tree, nullptr);
        // Rows under a collapsed parent have no rectangle, so click() could not aim at them.
        tree->treeView->expandAll();
        plat::testing::processEvents(20);
    }
    // Safe to call twice, as a test may call it before TearDown does. The close handler is removed
    // first so destroying the window does not run it. Afterwards tree is stale until Start sets it
    // again.
    void Stop()
    {
        if (!form)
            return;
        form->OnClose = nullptr;
        form.reset();
    }

    plat::TreeNode* item(const std::string& text, int nth = 0) const
    {
        // nth-- runs only on a text match, so other nodes do not count. With nth = 1 the first
        // match fails and lowers nth to 0, and the second is returned; null means too few matches.
        for (int i = 0; i < tree->treeView->items().count(); ++i)
            if (plat::TreeNode* n = tree->treeView->items().item(i); n->text() == text && nth-- == 0)
                return n;
        return nullptr;
    }
    void click(plat::TreeNode* n)
    {
        // The click goes to viewport coordinates, so the row has to be scrolled into view before
        // its rectangle is taken.
        tree->treeView->scrollToItem(n->qtItem());
        QTest::mouseClick(tree->treeView->viewport(), Qt::LeftButton, {},
                          tree->treeView->visualItemRect(n->qtItem()).center());
        plat::testing::processEvents(10);
    }
    // New Topology from the tool button with a name typed; returns the messages shown.
    std::vector<std::string> newTopology(const std::string& name)
    {
        // The handler must stand before the action is triggered, because the modal dialog runs
        // inside trigger().
        plat::testing::ScriptedResponder r;
        r.onModal(
            [&](QWidget& w) {
                auto* edit = w.findChild<QLineEdit*>("TopoNameEdit");
                edit->clear();
                QTest::keyClicks(edit, QString::fromStdString(name));
                plat::testing::clickButton(w, "OK");
                // A refused name leaves the dialog open with result 0. Cancel then ends it;
                // otherwise trigger() would not return.
                if (auto* f = dynamic_cast<plat::Form*>(&w); f && f->isModal() && f->modalResult() == 0)
                    plat::testing::clickButton(w, "Cancel");
            },
            "NewTopologyForm");
        form->Item("TopoToolButton")->trigger();
        plat::testing::processEvents(20);
        return r.messageTexts();
    }
    TTopologyForm* map(const std::string& name)
    {
        // The window is found through the map id of the first node with this text. Null when there
        // is no such node or no open topology map for it.
        plat::TreeNode* n = item(name);
        return n ? dynamic_cast<TTopologyForm*>(form->FindTopologyWindow(views::TreeViewForm::NodeOf(n)->GetMapID()))
                 : nullptr;
    }
    views::ListViewForm* showNet10()
    {
        click(item("Net10"));
        return dynamic_cast<views::ListViewForm*>(form->ListViewForm);
    }
    void selectRows(views::ListViewForm* list, std::set<std::string> names)
    {
        list->listView->clearSelection();
        for (int i = 0; i < list->listView->items().count(); ++i)
            if (names.count(list->listView->items().item(i)->caption()))
                list->listView->items().item(i)->setSelected(true);
    }
    // A drop on the map at a drawing position, with the drag data of `mime` (a drag does not
    // activate the window it ends on).
    void dropOn(TTopologyForm* w, QMimeData* mime, QPoint units)
    {
        QWidget* vp = w->TopologyDrawbox->viewport();
        const QPoint at = w->TopologyDrawbox->LogToScreen(units);
        // Qt delivers a drop to the widget that accepted the drag before it, so the enter event
        // has to go first. Both are handled inside sendEvent, so the caller may free the mime data
        // afterwards.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &drop);
        plat::testing::processEvents(10);
    }
    void dragRowsTo(views::ListViewForm* list, TTopologyForm* w, QPoint units)
    {
        // The index passed is the first row, yet the rows selected by selectRows are what lands on
        // the map; call that first.
        QAbstractItemModel* m = list->listView->reportView()->model();
        std::unique_ptr<QMimeData> mime(m->mimeData({m->index(0, 0)}));
        dropOn(w, mime.get(), units);
    }
    void dragTreeSelectionTo(TTopologyForm* w, QPoint units)
    {
        // Tests select the tree item from code, without a click into the pane, so the pane is
        // named as the source here.
        form->SetSelectionPane(TreePaneCode);
        std::unique_ptr<QMimeData> mime(plat::dragData(tree->treeView));
        dropOn(w, mime.get(), units);
    }
    std::vector<std::string> childrenOf(const std::string& name)
    {
        std::vector<std::string> out;
        plat::TreeNode* n = item(name);
        for (int i = 0; n && i < n->count(); ++i)
            out.push_back(n->item(i)->text() + " " +
                          std::to_string(views::TreeViewForm::NodeOf(n->item(i))->GetChangeState()));
        return out;
    }
    OrvantoShapeObject* deviceOn(TTopologyForm* w, int deviceID)
    {
        // The kind is compared as well as the id, so an object of another kind with the same id is
        // passed over.
        for (auto& s : w->ShapeObjects)
            if (s->GetKind() == Device && s->GetObjectID() == deviceID)
                return s.get();
        return nullptr;
    }
    QPoint screen(TTopologyForm* w, QPoint units) { return w->TopologyDrawbox->LogToScreen(units); }
    void drag(TTopologyForm* w, QPoint from, QPoint to)
    {
        QWidget* vp = w->TopologyDrawbox->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, screen(w, from));
        QTest::mouseMove(vp, screen(w, (from + to) / 2));
        QTest::mouseMove(vp, screen(w, to));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, screen(w, to));
        plat::testing::processEvents(10);
    }
    void tool(const char* name) { form->Item(name)->trigger(); }
    // A new topology "Lab" with "core" dropped at (400, 400) (its picture spans 410 .. 510 and
    // 400 .. 500), the map active.
    TTopologyForm* labWithCore()
    {
        newTopology("Lab");
        TTopologyForm* w = map("Lab");
        if (!w)
            return nullptr;
        views::ListViewForm* list = showNet10();
        selectRows(list, {"core"});
        dragRowsTo(list, w, {400, 400});
        // Clicking Net10 took the activity away from the map and the drop did not return it, while
        // the drawing tools need an active map.
        w->showForm();
        plat::testing::processEvents(10);
        return w;
    }

    // Declared before form, so it is destroyed after the window that was built on its database.
    MapsInstallation inst;
    std::unique_ptr<TmainForm> form;
    views::TreeViewForm* tree = nullptr;
};

} // namespace netmgrtest
