// Editing topology maps as a user does: delete with its confirmation and Undo, copy and paste of
// objects and devices, moving, the keys, closing, the size, scale and font dialogs, styles, the
// background and the View menu's "Topology View" commands.
#include "MapsFixture.h"

#include <netmgr/ui/MapScaleForm.h>
#include <netmgr/views/maps/MapDialogs.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace netmgr;
using netmgrtest::MapsWindow;
using plat::draw::DrawRect;
using plat::draw::Generator;
using plat::draw::TcdObject;

namespace {

// Drives a map window along the routes a user takes: tool buttons, drags and clicks on the
// viewport, context menu items and key events, and then checks the objects, the tree and the
// drawing. Dialogs and messages run inside the call that opens them, so a test queues its answers
// on a ScriptedResponder before it triggers the command. Tests address map objects by their index
// in ShapeObjects, which follows the order in which they were made.
class MapsEditing : public MapsWindow {
protected:
    // "Lab" with core at (410, 400), printer at (1010, 400) and switch at (1010, 1200), and links
    // from core to printer and from core to switch.
    TTopologyForm* labWithLinks()
    {
        TTopologyForm* w = labWithCore();
        // GoogleTest's ASSERT macros need a function that returns void, so a failure is passed on
        // as null and each test asserts on the result.
        if (!w)
            return nullptr;
        views::ListViewForm* list = showNet10();
        selectRows(list, {"printer"});
        // A dropped device lands 10 to the right of the drop point: dropping at 1000 gives the
        // printer its x of 1010.
        dragRowsTo(list, w, {1000, 400});
        selectRows(list, {"switch"});
        dragRowsTo(list, w, {1000, 1200});
        // The rows were picked in the list window, so the map is shown again before the mouse is
        // used on it.
        w->showForm();
        plat::testing::processEvents(10);
        tool("LineToolButton");
        // The drags run from centre to centre: core's box starts at (410, 400) and is 100 wide, so
        // its centre is (460, 450). The printer's link is drawn first and becomes entry 3, the
        // switch's entry 4, after the three devices.
        drag(w, {460, 450}, {1060, 450});
        drag(w, {460, 450}, {1060, 1250});
        // Back to the mark-and-move tool, since a later drag with the line tool would draw another
        // link instead of moving an object.
        tool("MoveBtn");
        return w;
    }
    // What a right click on the marked objects leaves: the marks and the context menu's state.
    void select(TTopologyForm* w, std::vector<TcdObject*> marked)
    {
        w->TopologyLayerModule->UnmarkAll();
        for (TcdObject* o : marked)
            w->TopologyLayerModule->MarkObject(o);
        w->BuildContextMenu(); // one device opens the device menu: closed again here
        form->DeviceMenu->hide();
        // Filled last, from the marks set above, because the menu commands read SelectedObjects
        // and not the marks alone.
        w->SelectedObjects = w->TopologyLayerModule->GetMarkSave();
    }
    void command(TTopologyForm* w, std::vector<TcdObject*> marked, const char* item)
    {
        select(w, std::move(marked));
        // trigger() runs the command at once, including a dialog it opens, so this line returns
        // only after the scripted answers have been used.
        w->PopupItem(item)->trigger();
        plat::testing::processEvents(5);
    }
    // A left click with the mark-and-move tool (sets the mouse-down point, marks what is there).
    void clickAt(TTopologyForm* w, QPoint units)
    {
        QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, units));
        plat::testing::processEvents(5);
    }
    void keyUp(TTopologyForm* w, Qt::Key key, Qt::KeyboardModifiers shift = {})
    {
        // Only the release is sent, and straight to the drawing box, so the test does not depend
        // on which widget has the keyboard focus.
        QKeyEvent e(QEvent::KeyRelease, key, shift);
        QCoreApplication::sendEvent(w->TopologyDrawbox, &e);
    }
    static std::function<void(QWidget&)> yes()
    {
        // Returns a handler for onModal(), to be run once the dialog is open, and does not click
        // anything itself.
        return [](QWidget& d) { plat::testing::clickButton(d, "Yes"); };
    }
    // The place of an object in drawing order (back to front, both layers).
    static int stackIndex(TTopologyForm* w, const TcdObject* o)
    {
        // A higher number is nearer to the front; -1 means that the object is not in the drawing.
        // Compare two results with each other and not with fixed numbers, since connect points and
        // labels are counted as well.
        int i = 0, found = -1;
        w->TopologyLayerModule->AllObjects([&](TcdObject* x) {
            if (x == o)
                found = i;
            ++i;
        });
        return found;
    }
    plat::TreeNode* under(const std::string& parent, const std::string& text)
    {
        plat::TreeNode* n = item(parent);
        // The test for null lets an unknown parent end in null instead of a crash. Direct children
        // are searched, not deeper levels.
        for (int i = 0; n && i < n->count(); ++i)
            if (n->item(i)->text() == text)
                return n->item(i);
        return nullptr;
    }
    CNode* deviceNodeUnder(const std::string& topology, int deviceID)
    {
        plat::TreeNode* n = item(topology);
        // Matches by device id and not by text, so the caller needs no device name.
        for (int i = 0; n && i < n->count(); ++i)
            if (CNode* r = views::TreeViewForm::NodeOf(n->item(i)); r->GetDeviceID() == deviceID)
                return r;
        return nullptr;
    }
    std::string writePicture(const std::string& name, QSize size, const char* format)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(230, 240, 210));
        QPainter p(&img);
        p.setPen(QPen(QColor(90, 140, 90), 6));
        for (int x = 0; x < size.width(); x += 40)
            p.drawLine(x, 0, x + size.height() / 2, size.height());
        // The painter has to let go of the image before it is saved.
        p.end();
        const std::string path = plat::testing::outputDir() + "/" + name;
        // The format is given apart from the name, so a file can carry an extension such as .jpeg
        // while its content is plain JPEG.
        EXPECT_TRUE(img.save(QString::fromStdString(path), format));
        return path;
    }
};

} // namespace

// Follows one device through a refused delete, a cancelled one, a confirmed one and Undo, then
// deletes a device that was never saved. The parts build on each other: each starts from the map
// that the one before left behind.
TEST_F(MapsEditing, DeleteTakesLinksLabelAndNodeAndUndoBringsThemBack)
{
    TTopologyForm* w = labWithLinks();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ShapeObjects.size(), 5u);
    OrvantoShapeObject* core = deviceOn(w, 1);
    // These pointers are kept for the whole test, because Undo has to bring back the very same
    // drawing objects and not copies of them.
    TcdObject* box = core->GetMainObject();
    TcdObject* label = core->GetLabel();
    TcdObject* link1 = w->ShapeObjects[3]->GetMainObject();
    TcdObject* link2 = w->ShapeObjects[4]->GetMainObject();
    // Both links start at core's connect point. That is what ties them to the device and makes
    // them go with it.
    ASSERT_EQ(link1->GetMaster(), core->GetConnectPoint());
    ASSERT_EQ(link2->GetMaster(), core->GetConnectPoint());
    const std::vector<OrvantoShapeObjectData> before = [&] {
        std::vector<OrvantoShapeObjectData> d;
        // Copies the data, since the map objects themselves are gone once the delete is confirmed.
        for (auto& s : w->ShapeObjects)
            d.push_back(s->GetData());
        return d;
    }();
    // The map was saved: its device nodes are in the database.
    deviceNodeUnder("Lab", 1)->SetChangeState(NodeSaved);

    // In use: refused, nothing goes, the marks stay.
    for (CNode* r : form->TreeRecords())
        if (r->IsDevice() && r->GetDeviceID() == 1)
            r->SetInUse(true);
    {
        plat::testing::ScriptedResponder r;
        // No dialog handler is queued here: the refusal comes before the question.
        command(w, {box}, "Delete");
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{"Node core is still in use."});
        EXPECT_EQ(w->ShapeObjects.size(), 5u);
        EXPECT_TRUE(w->TopologyLayerModule->IsMarked(box));
        EXPECT_TRUE(w->PopupItem("Undo")->isEnabled());
    }
    // Takes the mark off again, or the deletes below would be refused as well.
    for (CNode* r : form->TreeRecords())
        r->SetInUse(false);

    // The four questions; the close box deletes nothing.
    OrvantoShapeObject* printer = deviceOn(w, 2);
    struct Question {
        std::vector<TcdObject*> marked;
        std::string caption, text;
    };
    const Question questions[] = {
        {{label}, "Delete the Object", "Delete the selected object"},
        {{box}, "Delete all  ", "Delete all selected objects "}, // with its two links
        {{link1, printer->GetMainObject()}, "Delete all  ", "Delete all selected objects "},
        {{link1}, "Delete the Object", "Delete the selected object"},
    };
    // The texts are compared letter by letter, including the spaces at the end. One marked device
    // still gets the "all" wording, because its two links count too.
    for (const Question& q : questions) {
        SCOPED_TRACE(q.caption);
        plat::testing::ScriptedResponder r;
        std::string caption, text;
        r.onModal(
            [&](QWidget& d) {
                caption = dynamic_cast<plat::Form&>(d).caption();
                text = d.findChild<QLabel*>("Label1")->text().toStdString();
                // Closing without a button must count as "no"; the checks after the command show
                // that nothing went.
                d.close();
            },
            "DeleteDialogForm");
        command(w, q.marked, "Delete");
        EXPECT_EQ(caption, q.caption);
        EXPECT_EQ(text, q.text);
        EXPECT_EQ(w->ShapeObjects.size(), 5u);
        EXPECT_TRUE(w->TopologyLayerModule->Contains(link1));
    }

    // Yes: the links go with the device, its label is hidden, its node moves to DeletedNodes.
    {
        plat::testing::ScriptedResponder r;
        r.onModal(yes(), "DeleteDialogForm");
        command(w, {box}, "Delete");
    }
    // Five objects less the device and its two links leave the printer and the switch.
    ASSERT_EQ(w->ShapeObjects.size(), 2u);
    EXPECT_EQ(deviceOn(w, 1), nullptr);
    EXPECT_FALSE(w->TopologyLayerModule->Contains(box));
    EXPECT_FALSE(w->TopologyLayerModule->Contains(link1));
    EXPECT_FALSE(w->TopologyLayerModule->Contains(link2));
    // The label stays in the drawing and is only hidden, so Undo can show the same object again.
    EXPECT_TRUE(w->TopologyLayerModule->Contains(label));
    EXPECT_FALSE(label->Visible());
    EXPECT_EQ(childrenOf("Lab"), (std::vector<std::string>{"printer 2", "switch 2"}));
    ASSERT_EQ(form->DeletedNodes.size(), 1u);
    EXPECT_EQ(form->DeletedNodes[0]->GetDeviceID(), 1);
    EXPECT_EQ(form->DeletedNodes[0]->GetChangeState(), NodeDeleted);
    // One undo record each for the device and its two links; a single Undo takes back the three
    // together.
    EXPECT_EQ(w->UndoRecords.size(), 3u);

    // Undo: all three back in their places with their numbers; the node leaves DeletedNodes.
    w->PopupItem("Undo")->trigger();
    ASSERT_EQ(w->ShapeObjects.size(), 5u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        OrvantoShapeObjectData now = w->ShapeObjects[i]->GetData();
        // ListIndex is evened out before the comparison, because Undo is not held to it; the
        // remaining fields must match exactly.
        now.ListIndex = before[i].ListIndex;
        EXPECT_EQ(now, before[i]);
    }
    EXPECT_EQ(deviceOn(w, 1)->GetMainObject(), box);
    EXPECT_TRUE(label->Visible());
    EXPECT_EQ(link1->GetMaster(), deviceOn(w, 1)->GetConnectPoint());
    EXPECT_TRUE(form->DeletedNodes.empty());
    // The restored node is appended behind the others, so the order of the children differs from
    // the order of the map objects.
    EXPECT_EQ(childrenOf("Lab"), (std::vector<std::string>{"printer 2", "switch 2", "core 0"}));
    EXPECT_TRUE(w->UndoRecords.empty());

    // A never-saved device leaves no deleted node behind; the Delete key deletes the marks.
    {
        plat::testing::ScriptedResponder r;
        r.onModal(yes(), "DeleteDialogForm");
        // The link goes first so that the switch stands alone. With a link still attached the
        // caption would be the "all" one, and the wording for a single device could not be
        // checked.
        command(w, {link2}, "Delete");
        std::string caption;
        r.onModal(
            [&](QWidget& d) {
                caption = dynamic_cast<plat::Form&>(d).caption();
                yes()(d);
            },
            "DeleteDialogForm");
        // The marks are set directly, without select(), to show that the Delete key works from the
        // marks and needs no context menu.
        w->TopologyLayerModule->UnmarkAll();
        w->TopologyLayerModule->MarkObject(deviceOn(w, 3)->GetMainObject());
        keyUp(w, Qt::Key_Delete);
        EXPECT_EQ(caption, "Delete the device  switch");
    }
    EXPECT_EQ(deviceOn(w, 3), nullptr);
    // The switch was never saved, so unlike core it leaves no entry for the database to delete.
    EXPECT_TRUE(form->DeletedNodes.empty());
    EXPECT_EQ(childrenOf("Lab"), (std::vector<std::string>{"printer 2", "core 0"}));
    // The deleted object must not stay marked, or the next command would act on something that is
    // gone.
    EXPECT_TRUE(w->TopologyLayerModule->GetMarkSave().empty());
}

TEST_F(MapsEditing, CopyAndPasteObjectsAndDevices)
{
    // Twelve devices in Net10.
    Stop();
    // The program is stopped while the rows are added and started again afterwards, so it reads
    // them as it does at any start. Ids 5 to 12 add eight devices.
    for (int id = 5; id <= 12; ++id)
        netmgrtest::AddDevice(inst.db, id, "dev" + std::to_string(id), "10.0.1." + std::to_string(id), 1, 6);
    Start();
    newTopology("Lab");
    TTopologyForm* w = map("Lab");
    ASSERT_NE(w, nullptr);
    w->showForm();
    plat::testing::processEvents(10);

    // Devices from the tree: ten in a row 100 apart, then a row 150 lower.
    std::vector<CNode*> devices;
    for (int i = 0; i < item("Net10")->count(); ++i)
        if (CNode* r = views::TreeViewForm::NodeOf(item("Net10")->item(i)); r->IsDevice())
            devices.push_back(r);
    ASSERT_EQ(devices.size(), 12u);
    form->SetClipboard(devices);
    // The click sets the point at which the paste begins; without it the places checked below
    // would have no fixed origin.
    clickAt(w, {296, 600});
    {
        plat::testing::ScriptedResponder r;
        command(w, {}, "Paste");
        EXPECT_TRUE(r.messageTexts().empty());
    }
    ASSERT_EQ(w->ShapeObjects.size(), 12u);
    for (int j = 0; j < 12; ++j) {
        SCOPED_TRACE(j);
        // Device 11 is the second in the second row: x is 296 + 100 * 1 + 10 = 406 and y is 600 +
        // 150 * 1 = 750. The first stands at (306, 600).
        const QPoint at(296 + 100 * (j % 10) + 10, 600 + 150 * (j / 10));
        EXPECT_EQ(w->ShapeObjects[j]->GetMainObject()->GetPos(), at);
        EXPECT_EQ(w->ShapeObjects[j]->GetObjectID(), devices[j]->GetDeviceID());
        EXPECT_EQ(deviceNodeUnder("Lab", devices[j]->GetDeviceID())->GetChangeState(), NodeNew);
    }
    // A paste that worked leaves the clipboard filled, which the next step uses to paste the same
    // devices again; the refused paste then empties it.
    EXPECT_EQ(form->ClipboardNodes.size(), 12u);

    // A device already on the map refuses the whole paste.
    {
        plat::testing::ScriptedResponder r;
        command(w, {}, "Paste");
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{"The device core had been in this topology already"});
    }
    // Still twelve: the paste is refused as a whole and adds no device at all.
    EXPECT_EQ(w->ShapeObjects.size(), 12u);
    EXPECT_TRUE(form->ClipboardNodes.empty());

    // Copy with a device marked.
    {
        plat::testing::ScriptedResponder r;
        command(w, {w->ShapeObjects[0]->GetMainObject(), w->ShapeObjects[1]->GetMainObject()}, "Copy");
        ASSERT_EQ(r.messages().size(), 1u);
        EXPECT_EQ(r.messages()[0].text, "Can not copy a device in topology");
        EXPECT_EQ(r.messages()[0].caption, "Error");
        // The refusal leaves neither a copy nor a mark behind, so a later paste cannot pick up a
        // device.
        EXPECT_TRUE(w->CopiedObjects.empty());
        EXPECT_TRUE(w->TopologyLayerModule->GetMarkSave().empty());
    }

    // Two shapes joined by a link, and a link from the first to a free end.
    tool("RecBitBtn");
    // The shapes become entries 12 and 13 and the links 14 and 15. The first link ends in the
    // second shape's centre (900, 300) and attaches to it; the other ends at (150, 500), where
    // there is nothing, and gets a free end.
    drag(w, {200, 200}, {400, 400});
    drag(w, {800, 200}, {1000, 400});
    tool("LineToolButton");
    drag(w, {300, 300}, {900, 300});
    drag(w, {300, 300}, {150, 500});
    tool("MoveBtn");
    ASSERT_EQ(w->ShapeObjects.size(), 16u);
    OrvantoShapeObject* a = w->ShapeObjects[12].get();
    OrvantoShapeObject* b = w->ShapeObjects[13].get();
    TcdObject* joined = w->ShapeObjects[14]->GetMainObject();
    TcdObject* loose = w->ShapeObjects[15]->GetMainObject();
    // GetMaster() is the end where the drag began and GetMaster2() the end where it stopped.
    ASSERT_EQ(joined->GetMaster2(), b->GetConnectPoint());
    ASSERT_EQ(loose->GetMaster(), a->GetConnectPoint());
    // The links are marked ahead of the shapes on purpose, so that the order found in
    // CopiedObjects shows sorting and not just the order of the marks. A paste needs the objects
    // before it can tie links to them.
    command(w, {joined, a->GetMainObject(), loose, b->GetMainObject()}, "Copy");
    ASSERT_EQ(w->CopiedObjects.size(), 4u);
    EXPECT_EQ(w->CopiedObjects[0], a->GetMainObject()); // objects first, links after
    EXPECT_EQ(w->CopiedObjects[2], joined);

    clickAt(w, {1200, 200}); // the smallest X (200) goes to 1200: offset (1000, 0)
    command(w, {}, "Paste");
    ASSERT_EQ(w->ShapeObjects.size(), 20u);
    OrvantoShapeObject* a2 = w->ShapeObjects[16].get();
    OrvantoShapeObject* b2 = w->ShapeObjects[17].get();
    // The offset is 1200 - 200 = 1000 across and 0 down, so the left edge 200 becomes 1200 and the
    // right edge 400 becomes 1400.
    EXPECT_EQ(a2->GetMainObject()->GetRect(), (DrawRect{1200, 200, 1400, 400}));
    EXPECT_EQ(b2->GetMainObject()->GetRect(), (DrawRect{1800, 200, 2000, 400}));
    EXPECT_EQ(a2->GetKind(), Shape);
    TcdObject* joined2 = w->ShapeObjects[18]->GetMainObject();
    TcdObject* loose2 = w->ShapeObjects[19]->GetMainObject();
    // The pasted link must hang on the pasted shapes. Tied to the originals it would follow the
    // wrong objects when they are moved.
    EXPECT_EQ(joined2->GetMaster(), a2->GetConnectPoint());
    EXPECT_EQ(joined2->GetMaster2(), b2->GetConnectPoint());
    EXPECT_EQ(loose2->GetMaster(), a2->GetConnectPoint());
    EXPECT_EQ(loose2->GetMaster2()->Creator(), w->LinePoint);
    EXPECT_EQ(loose2->GetMaster2()->GetPos(), loose->GetMaster2()->GetPos() + QPoint(1000, 0));
    // The copy has a creator of its own. As the looks belong to the creator, a shared one would
    // make a colour change show on both shapes.
    EXPECT_NE(a2->GetMainObject()->Creator(), a->GetMainObject()->Creator());

    // The source deleted since the copy: the message, nothing pasted.
    {
        plat::testing::ScriptedResponder r;
        r.onModal(yes(), "DeleteDialogForm");
        // Removes one of the four copied sources; one missing source is enough to stop the whole
        // paste.
        command(w, {b->GetMainObject()}, "Delete");
    }
    {
        plat::testing::ScriptedResponder r;
        const std::size_t count = w->ShapeObjects.size();
        command(w, {}, "Paste");
        // This text ends with a space and the one for tree nodes below does not. That small
        // difference tells which of the two paste paths gave the message.
        EXPECT_EQ(r.messageTexts(),
                  std::vector<std::string>{"Paste error. There are source objects have been deleted. "});
        EXPECT_EQ(w->ShapeObjects.size(), count);
    }
    // A copied node taken from the tree since (a saved one waits in DeletedNodes): the node
    // paste's message.
    deviceNodeUnder("Lab", 12)->SetChangeState(NodeSaved);
    form->SetClipboard({deviceNodeUnder("Lab", 12)});
    {
        plat::testing::ScriptedResponder r;
        r.onModal(yes(), "DeleteDialogForm");
        command(w, {w->ShapeObjects[11]->GetMainObject()}, "Delete");
        ASSERT_EQ(deviceNodeUnder("Lab", 12), nullptr);
    }
    ASSERT_EQ(form->ClipboardNodes.size(), 1u);
    {
        plat::testing::ScriptedResponder r;
        // Counted after the delete, so an equal count afterwards means that nothing was pasted.
        const std::size_t count = w->ShapeObjects.size();
        command(w, {}, "Paste");
        EXPECT_EQ(r.messageTexts(),
                  std::vector<std::string>{"Paste error. There are source objects have been deleted."});
        EXPECT_EQ(w->ShapeObjects.size(), count);
    }
}

// Covers zooming by key, a move with the labels, links and tree that follow it, Undo of that move,
// and closing. The zoom has to be back at 1 before the drag, and the maps are closed last because
// the windows are gone afterwards.
TEST_F(MapsEditing, KeysMovesTreeSelectionAndClosing)
{
    TTopologyForm* w = labWithLinks();
    ASSERT_NE(w, nullptr);
    struct Zoom {
        float from;
        Qt::Key key;
        Qt::KeyboardModifiers shift;
        float to;
    };
    const Zoom zooms[] = {
        {2.95f, Qt::Key_Up, Qt::AltModifier, 3.0f}, {0.55f, Qt::Key_Down, Qt::AltModifier, 0.5f},
        {1.0f, Qt::Key_Up, Qt::AltModifier, 1.1f},  {1.0f, Qt::Key_Down, Qt::AltModifier, 0.9f},
        {1.0f, Qt::Key_Up, Qt::NoModifier, 1.0f},   {1.0f, Qt::Key_Down, Qt::ControlModifier, 1.0f},
    };
    // Alt with an arrow steps by 0.1 and stops at the limits: 2.95 goes to 3.0 and not to 3.05,
    // and 0.55 to 0.5 and not to 0.45. Without Alt the scale stays, also with Ctrl.
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(z.from);
        w->SetViewScale(z.from);
        keyUp(w, z.key, z.shift);
        EXPECT_FLOAT_EQ(w->ViewScale, z.to);
        EXPECT_NEAR(w->TopologyDrawbox->GetScale(), z.to, 1e-6);
    }
    w->SetViewScale(1.0);

    // A move: labels under their objects again, links attached, Undo enabled, the tree follows.
    OrvantoShapeObject* core = deviceOn(w, 1);
    // Disabled by hand first, so that finding it enabled afterwards proves that the move did it.
    w->PopupItem("Undo")->setEnabled(false);
    // A drag of 200 in both directions takes the box from (410, 400) to (610, 600).
    drag(w, {460, 450}, {660, 650});
    const DrawRect box = core->GetMainObject()->GetRect();
    EXPECT_EQ(box, (DrawRect{610, 600, 710, 700}));
    const DrawRect label = core->GetLabel()->GetRect();
    EXPECT_TRUE(core->GetLabel()->Visible());
    // The label keeps its distance of 2 under the picture and is centred with whole-number halves,
    // the same rule that the label test checks for a device.
    EXPECT_EQ(label.Top, box.Bottom + 2);
    EXPECT_EQ(label.Left, box.Left + box.Width() / 2 - label.Width() / 2);
    EXPECT_EQ(w->ShapeObjects[3]->GetMainObject()->GetMaster(), core->GetConnectPoint());
    EXPECT_TRUE(w->PopupItem("Undo")->isEnabled());
    EXPECT_EQ(tree->treeView->selected(), under("Lab", "core"));
    clickAt(w, {2000, 2000}); // nothing marked: the topology's node
    EXPECT_EQ(tree->treeView->selected(), item("Lab"));
    clickAt(w, {1060, 450});
    EXPECT_EQ(tree->treeView->selected(), under("Lab", "printer"));

    // Undo takes the move back.
    w->PopupItem("Undo")->trigger();
    EXPECT_EQ(core->GetMainObject()->GetRect(), (DrawRect{410, 400, 510, 500}));
    // 500 + 2: the label has to follow the box on the way back as well.
    EXPECT_EQ(core->GetLabel()->GetRect().Top, 502);

    // Closing: the never-saved device nodes go; the last map takes the tool bar and "Window".
    newTopology("Other");
    TTopologyForm* other = map("Other");
    ASSERT_NE(other, nullptr);
    // Marks the printer as saved, so that it is the one node left after closing; core and switch
    // are still new and go.
    deviceNodeUnder("Lab", 2)->SetChangeState(NodeSaved);
    plat::testing::ScriptedResponder r; // the save question: the edits are dropped
    w->close();
    // Lets the closing finish before the tree is read. The pointer w is not used after this.
    plat::testing::processEvents(20);
    EXPECT_EQ(childrenOf("Lab"), std::vector<std::string>{"printer 0"});
    // The other map is still open, so its tools have to stay usable.
    EXPECT_TRUE(form->Item("MoveBtn")->isEnabled());
    // The list window is closed as well, so that no window is left when the "Window" menu is
    // checked at the end.
    if (form->ListViewForm)
        form->ListViewForm->close();
    plat::testing::processEvents(20);
    other->close();
    plat::testing::processEvents(20);
    EXPECT_FALSE(form->Item("MoveBtn")->isEnabled());
    EXPECT_FALSE(form->Item("Window1")->isEnabled());
}

TEST_F(MapsEditing, DialogsTakeOnlyTheirRanges)
{
    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);

    // Typed background sizes, in both size dialogs.
    struct Size {
        std::string width, height, message;
    };
    const Size sizes[] = {
        {"999", "2000", "Width must between 1000 and 8000"},
        {"8001", "2000", "Width must between 1000 and 8000"},
        {"2000", "999", "Height must between 1000 and 8000"},
        {"2000", "8001", "Height must between 1000 and 8000"},
        {"", "2000", "Must Input Height and Width"},
        {"2000", "", "Must Input Height and Width"},
        {"1000", "8000", ""},
        {"8000", "1000", ""},
    };
    // Values that no case types in, so an untouched field can be told from one that was written.
    w->BackgroundWidth = 1234;
    w->BackgroundHeight = 2345;
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.width + " x " + s.height);
        // Runs each pair of sizes through both dialogs, which share the checks through their base
        // TBackgroundSizeForm. The sizes are set again in each round, since an accepted pair
        // changes them.
        for (bool modify : {false, true}) {
            w->BackgroundWidth = 1234;
            w->BackgroundHeight = 2345;
            plat::testing::ScriptedResponder r;
            std::unique_ptr<TBackgroundSizeForm> d;
            if (modify) {
                auto* m = new TModifyBackgroundPictureForm(*w, form.get());
                // The form is the dialog's parent, but the unique_ptr deletes it first; Qt then
                // takes the child off its parent, so it is not deleted twice.
                d.reset(m);
                EXPECT_EQ(m->Edit1->text(), "1234");
                EXPECT_EQ(m->Edit2->text(), "2345");
            } else {
                auto* set = new TSetBackgroundWidthHeightForm(*w, QSize(300, 600), form.get());
                d.reset(set);
                // The flag starts as cancelled and OK clears it. The width and height fields are
                // locked until the radio button for a typed size is chosen.
                EXPECT_TRUE(w->BackgroundSizeCancelled);
                EXPECT_FALSE(set->Edit1->isEnabled());
                set->RadioButton2->click();
                EXPECT_TRUE(set->Edit1->isEnabled());
            }
            d->Edit1->clear();
            d->Edit2->clear();
            // Typed key by key and not set with setText(), so the input goes through the same
            // filter as a user's.
            QTest::keyClicks(d->Edit1, QString::fromStdString(s.width));
            QTest::keyClicks(d->Edit2, QString::fromStdString(s.height));
            d->OKBtn->click();
            EXPECT_EQ(r.messageTexts(),
                      s.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.message});
            // A refused size leaves the dialog open with no result, and the window's old size in
            // place.
            EXPECT_EQ(d->modalResult(), s.message.empty() ? plat::mrOk : plat::mrNone);
            EXPECT_EQ(w->BackgroundWidth, s.message.empty() ? std::stoi(s.width) : 1234);
            EXPECT_EQ(w->BackgroundHeight, s.message.empty() ? std::stoi(s.height) : 2345);
            // Modifying changes a background that can already be on the map, so its creator must
            // get the width at once.
            if (modify && s.message.empty())
                EXPECT_EQ(w->MapCreator->GetGenerator().width, std::stoi(s.width));
        }
    }

    // Real size: proportions kept, no cap after the enlargement.
    const std::pair<QSize, QSize> reals[] = {{{300, 600}, {1600, 3200}},
                                             {{3600, 300}, {16000, 1600}},
                                             {{1200, 900}, {3200, 2400}},
                                             {{4000, 4000}, {8000, 8000}}};
    // The rows fit a factor of 8/3, a cap of 8000 on each side, then doubling both sides if one is
    // below 1000. 300 x 600 gives 800 x 1600 and, doubled, 1600 x 3200. 3600 x 300 gives 9600 x
    // 800, capped 8000 x 800, and doubled 16000 x 1600.
    for (const auto& [pixels, size] : reals) {
        SCOPED_TRACE(pixels.width());
        TSetBackgroundWidthHeightForm d(*w, pixels, form.get());
        d.OKBtn->click();
        EXPECT_FALSE(w->BackgroundSizeCancelled);
        EXPECT_EQ(QSize(w->BackgroundWidth, w->BackgroundHeight), size);
    }
    {
        TSetBackgroundWidthHeightForm d(*w, QSize(300, 600), form.get());
        d.Button1->click();
        EXPECT_TRUE(w->BackgroundSizeCancelled);
    }

    // The scale dialog on the active map.
    struct Scale {
        std::string typed, message;
        float scale;
    };
    const Scale scales[] = {
        {"49", " Input value should be between 50 and 300 ", 0.75f},
        {"301", " Input value should be between 50 and 300", 0.75f},
        {"", "Must Input Scale percent", 0.75f},
        {"50", "", 0.5f},
        {"300", "", 3.0f},
    };
    // The limits 50 and 300 are themselves allowed. The message for a value too low ends with a
    // space and the one for a value too high does not, so the text shows which limit was hit.
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.typed);
        // Set again in each round, so a refused value has to leave 0.75, which the dialog shows as
        // 75.
        w->SetViewScale(0.75);
        plat::testing::ScriptedResponder r;
        TSetWindowScaleForm d(*form, form.get());
        EXPECT_EQ(d.Edit1->text(), "75");
        d.Edit1->clear();
        QTest::keyClicks(d.Edit1, QString::fromStdString(s.typed));
        d.Button1->click();
        EXPECT_EQ(r.messageTexts(),
                  s.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.message});
        EXPECT_FLOAT_EQ(w->ViewScale, s.scale);
        EXPECT_NEAR(w->TopologyDrawbox->GetScale(), s.scale, 1e-6);
    }

    // The font size of a text.
    tool("ToolButton1");
    // With the text tool one click is enough to make a text, which is then the last of the map
    // objects.
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1600, 1600}));
    tool("MoveBtn");
    OrvantoShapeObject* text = w->ShapeObjects.back().get();
    ASSERT_EQ(text->GetKind(), Text);
    // The font dialog works on ContextObject. It is built directly here and not through the menu,
    // so the test has to set the object itself.
    w->ContextObject = text;
    struct Font {
        std::string typed, message, left;
        int height;
    };
    const Font fonts[] = {
        {"19", "Font Size From 20...100", "", 50},
        {"101", "Font Size From 20...100", "", 50},
        {"", "Please input value between 20 and 100", "", 50},
        {"20", "", "20", 20},
        {"100", "", "100", 100},
    };
    for (const Font& f : fonts) {
        SCOPED_TRACE(f.typed);
        // Back to 50 each time, so that a refused entry is seen to leave the old height.
        text->GetTextObject()->Creator()->ModifyGenerator([](Generator& g) { g.fontHeight = 50; });
        plat::testing::ScriptedResponder r;
        TFontSizeForm d(*w, form.get());
        EXPECT_EQ(d.Edit1->text(), "50");
        d.Edit1->clear();
        QTest::keyClicks(d.Edit1, QString::fromStdString(f.typed));
        d.OKBtn->click();
        EXPECT_EQ(r.messageTexts(),
                  f.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{f.message});
        // A refused entry is cleared for the next try, while an accepted one stays in the field.
        EXPECT_EQ(d.Edit1->text().toStdString(), f.left);
        EXPECT_EQ(text->GetTextObject()->Creator()->GetGenerator().fontHeight, f.height);
    }

    // A letter beeps and is dropped, in every edit of the dialogs.
    plat::testing::ScriptedResponder r;
    TModifyBackgroundPictureForm m(*w, form.get());
    TSetWindowScaleForm s(*form, form.get());
    TFontSizeForm f(*w, form.get());
    for (QLineEdit* e : {m.Edit1, m.Edit2, s.Edit1, f.Edit1}) {
        e->clear();
        QTest::keyClicks(e, "1a2");
        EXPECT_EQ(e->text(), "12");
    }
    // One letter in each of the four edits gives four beeps; the digits around it give none.
    EXPECT_EQ(r.beeps(), 4);
}

// A link runs behind the labels: where it passes a device's label (here under core's picture, on
// its way down to switch) and a network's label (across the network's picture), the labels are
// drawn whole on their own ground and the line does not run through their letters.
TEST_F(MapsEditing, LinksPassBehindTheLabels)
{
    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);
    views::ListViewForm* list = showNet10();
    selectRows(list, {"switch"});
    // Dropped at the same x as core, so the link to it runs straight down through core's label.
    dragRowsTo(list, w, {400, 1000});
    w->showForm();
    plat::testing::processEvents(10);
    tool("LineToolButton");
    drag(w, {460, 450}, {460, 1050});
    tool("DomainToolButton");
    drag(w, {900, 300}, {1500, 900});
    tool("MoveBtn");
    ASSERT_EQ(w->ShapeObjects.size(), 4u);
    OrvantoShapeObject* core = deviceOn(w, 1);
    OrvantoShapeObject* link = w->ShapeObjects[2].get();
    OrvantoShapeObject* network = w->ShapeObjects[3].get();
    ASSERT_EQ(link->GetKind(), Link);
    ASSERT_EQ(network->GetKind(), Domain);
    // The network gets its label as a user gives it one: a double click on its picture.
    QTest::mouseDClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1200, 600}));
    plat::testing::processEvents(10);
    // Ends the text editing that the double click began; the label is looked up only after that.
    w->EndTextEdit();
    ASSERT_NE(network->GetLabel(), nullptr);
    // A red link, so that its pixels are told from the letters'.
    link->GetMainObject()->Creator()->ModifyGenerator([](Generator& g) { g.penColor = 0x0000FF; });
    // Without marks, the picture shows nothing but the map itself when its pixels are counted.
    w->TopologyLayerModule->UnmarkAll();
    w->SetViewScale(0.5);
    w->TopologyDrawbox->centerOn(0, 0);
    plat::testing::processEvents(20);
    const QImage shot = w->TopologyDrawbox->viewport()->grab().toImage();
    // Counts clearly red pixels inside a label. The area is drawn in by one pixel on each side, so
    // the line touching the label's edge is not counted.
    auto redIn = [&](TcdObject* label) {
        const DrawRect r = label->GetRect();
        const QRect area = QRect(screen(w, {r.Left, r.Top}), screen(w, {r.Right, r.Bottom})).adjusted(1, 1, -1, -1);
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 160 && c.green() < 100 && c.blue() < 100;
            }
        return red;
    };
    const DrawRect coreLabel = core->GetLabel()->GetRect();
    // Guards the test itself: 457 is core's centre 460 less the 3 of the reference point, the
    // place where the line runs. If the label did not reach across it, finding no red would prove
    // nothing.
    ASSERT_LT(coreLabel.Left, 457);
    ASSERT_GT(coreLabel.Right, 457); // the link's line crosses the label's box
    EXPECT_EQ(redIn(core->GetLabel()), 0);
    // The network's label stands in the middle of its picture, on its own ground.
    const QRect label = QRect(screen(w, {network->GetLabel()->GetRect().Left, network->GetLabel()->GetRect().Top}),
                              screen(w, {network->GetLabel()->GetRect().Right, network->GetLabel()->GetRect().Bottom}));
    // Looks along the row just under the label's top edge, where letters hardly reach. More than
    // half of it white means that the label is painted on its own ground and the network's picture
    // does not show through.
    int ground = 0;
    for (int x = label.left() + 1; x < label.right(); ++x)
        ground += shot.pixelColor(x, label.top() + 1) == QColor(Qt::white);
    EXPECT_GT(ground, label.width() / 2);
    EXPECT_TRUE(shot.save(QString::fromStdString(plat::testing::outputDir() + "/maps_labels_and_link.png")));
}

TEST_F(MapsEditing, StylesColoursFontsAndStacking)
{
    TTopologyForm* w = labWithLinks();
    ASSERT_NE(w, nullptr);
    TcdObject* link = w->ShapeObjects[3]->GetMainObject();
    // Fetches the generator anew on each call, so a check after a command does not see looks from
    // before it.
    auto pen = [&] { return link->Creator()->GetGenerator(); };

    // Line widths "2" to "6" are 4 to 16 and keep the style; the styles set width 1.
    command(w, {link}, "LineDash");
    EXPECT_EQ(pen().penStyle, plat::draw::psDash);
    EXPECT_EQ(pen().penWidth, 1);
    const std::pair<const char*, int> widths[] = {
        {"Line2", 4}, {"Line3", 7}, {"Line4", 10}, {"Line5", 13}, {"Line6", 16}};
    for (const auto& [name, width] : widths) {
        // The menu number n stands for a width of 3 * (n - 1) + 1, so "Line2" is 4 and "Line6" is
        // 16. The dash set above must survive each step.
        command(w, {link}, name);
        EXPECT_EQ(pen().penWidth, width) << name;
        EXPECT_EQ(pen().penStyle, plat::draw::psDash) << name;
    }
    const std::pair<const char*, std::uint8_t> styles[] = {
        {"LineSolid", plat::draw::psSolid}, {"LineDot", plat::draw::psDot}, {"LineDotDash", plat::draw::psDashDot}};
    for (const auto& [name, style] : styles) {
        // Starts from the width of 16 left by the loop above, so a width of 1 shows that the style
        // command resets it.
        command(w, {link}, name);
        EXPECT_EQ(pen().penStyle, style) << name;
        EXPECT_EQ(pen().penWidth, 1) << name;
    }
    command(w, {link}, "Line3");

    // A shape in every brush style; its colour goes to the pen while the brush is clear.
    tool("RecBitBtn");
    drag(w, {1400, 700}, {1800, 1000});
    tool("MoveBtn");
    OrvantoShapeObject* shape = w->ShapeObjects.back().get();
    ASSERT_EQ(shape->GetKind(), Shape);
    TcdObject* s = shape->GetMainObject();
    const std::pair<const char*, std::uint8_t> brushes[] = {{"BrushCross", plat::draw::bsCross},
                                                            {"BrushDiagCross", plat::draw::bsDiagCross},
                                                            {"BrushHorizontal", plat::draw::bsHorizontal},
                                                            {"BrushVertical", plat::draw::bsVertical},
                                                            {"BrushFDiagonal", plat::draw::bsFDiagonal},
                                                            {"BrushSolid", plat::draw::bsSolid},
                                                            {"BrushClear", plat::draw::bsClear}};
    for (const auto& [name, style] : brushes) {
        // BrushClear comes last in the table on purpose: the colour chosen next has to go to the
        // pen.
        command(w, {s}, name);
        EXPECT_EQ(s->Creator()->GetGenerator().brushStyle, style) << name;
    }
    plat::testing::ScriptedResponder r;
    r.answerColor(0x0000FF);
    command(w, {s}, "Color");
    EXPECT_EQ(s->Creator()->GetGenerator().penColor, 0x0000FF);
    command(w, {s}, "BrushDiagCross");
    r.answerColor(0x00A000);
    command(w, {s}, "Color");
    EXPECT_EQ(s->Creator()->GetGenerator().brushColor, 0x00A000);
    // The pen still has the earlier red: with a brush that is not clear, the colour command
    // changes the brush alone.
    EXPECT_EQ(s->Creator()->GetGenerator().penColor, 0x0000FF);
    r.answerColor(0xC00000);
    command(w, {link}, "Color");
    EXPECT_EQ(pen().penColor, 0xC00000);

    // A text: its font colour, the font sizes and "Customed".
    tool("ToolButton1");
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1400, 1500}));
    tool("MoveBtn");
    OrvantoShapeObject* text = w->ShapeObjects.back().get();
    ASSERT_EQ(text->GetKind(), Text);
    TcdObject* t = text->GetTextObject();
    r.answerColor(0x800080);
    command(w, {t}, "Color");
    EXPECT_EQ(t->Creator()->GetGenerator().fontColor, 0x800080);
    std::vector<int> textWidths;
    for (int size : {36, 42, 48, 54, 60, 66}) {
        // The items for fixed sizes are named after the size itself, so the number serves as the
        // item's name.
        command(w, {t}, std::to_string(size).c_str());
        EXPECT_EQ(t->Creator()->GetGenerator().fontHeight, size);
        textWidths.push_back(t->GetRect().Width());
    }
    EXPECT_GT(textWidths.back(), textWidths.front()); // measured again at each size
    r.onModal(
        [](QWidget& d) {
            auto* e = d.findChild<QLineEdit*>("Edit1");
            // The dialog has to open with the size that the last fixed command set.
            EXPECT_EQ(e->text(), "66");
            e->clear();
            QTest::keyClicks(e, "80");
            plat::testing::clickButton(d, "OK");
        },
        "FontSizeForm");
    command(w, {t}, "Customed");
    EXPECT_EQ(t->Creator()->GetGenerator().fontHeight, 80);
    t->SetText("Core room");

    // Stacking: the label stays above its device either way.
    OrvantoShapeObject* core = deviceOn(w, 1);
    // The device and its label move together. If the device alone came to the front, its picture
    // could cover the label.
    command(w, {core->GetMainObject()}, "SendToBack");
    EXPECT_LT(stackIndex(w, core->GetMainObject()), stackIndex(w, core->GetLabel()));
    EXPECT_LT(stackIndex(w, core->GetMainObject()), stackIndex(w, link));
    // Two objects at once: both have to pass the link, and core's label still has to end above the
    // shape.
    command(w, {core->GetMainObject(), s}, "BringToFront");
    EXPECT_LT(stackIndex(w, core->GetMainObject()), stackIndex(w, core->GetLabel()));
    EXPECT_LT(stackIndex(w, s), stackIndex(w, core->GetLabel()));
    EXPECT_GT(stackIndex(w, s), stackIndex(w, link));

    // A background under it all, for the picture of the edited map.
    const std::string jpg = writePicture("edited_background.jpg", {900, 600}, "JPG");
    // Two answers are queued for one command: first the file that is picked, then OK in the size
    // dialog that follows it.
    r.answerFile(jpg);
    r.onModal([](QWidget& d) { plat::testing::clickButton(d, "OK"); }, "SetBackgroundWidthHeightForm");
    command(w, {}, "NewBackgroundPicture");
    ASSERT_NE(w->BackgroundObject, nullptr);
    w->TopologyLayerModule->UnmarkAll();
    w->SetViewScale(0.5);
    w->TopologyDrawbox->centerOn(0, 0);
    plat::testing::processEvents(20);
    ASSERT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/maps_edited.png"));
}

TEST_F(MapsEditing, BackgroundPictureColourAndGrid)
{
    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);
    // The extension is written in capitals to check that it is accepted, and kept as ".jpg".
    const std::string jpg = writePicture("background.JPG", {300, 600}, "JPG");
    // The content is a good JPEG, so only the extension can be the reason for the refusal. The
    // .bmp file below is the reverse: a fitting extension on content that is no picture.
    const std::string jpeg = writePicture("background.jpeg", {100, 100}, "JPG");
    const std::string text = plat::testing::outputDir() + "/background.bmp";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened as a picture.
    std::ofstream(text) << "no picture";

    // Accepted: real size 1600 x 3200, stretched over it; the grid goes off; Undo is disabled.
    w->ShowGrid(true);
    {
        plat::testing::ScriptedResponder r;
        r.answerFile(jpg);
        r.onModal([](QWidget& d) { plat::testing::clickButton(d, "OK"); }, "SetBackgroundWidthHeightForm");
        command(w, {}, "NewBackgroundPicture");
        EXPECT_TRUE(r.messageTexts().empty());
    }
    TcdObject* background = w->BackgroundObject;
    ASSERT_NE(background, nullptr);
    // 300 x 600 pixels become 1600 x 3200 units, as in the size dialog's own test.
    EXPECT_EQ(background->GetRect(), (DrawRect{0, 0, 1600, 3200}));
    EXPECT_EQ(background->Layer(), 1);
    EXPECT_EQ(w->BackgroundFileExt, ".jpg");
    EXPECT_EQ(w->BackgroundFileName, jpg);
    EXPECT_EQ(w->BackgroundImage.size(), QSize(300, 600));
    EXPECT_FALSE(w->GridOn);
    EXPECT_FALSE(w->TopologyDrawbox->GridVisible());
    EXPECT_FALSE(form->Item("Grid1")->isEnabled());
    EXPECT_FALSE(w->PopupItem("Undo")->isEnabled());

    // Refused or cancelled pictures leave the background as it was.
    struct Refusal {
        std::string file, message;
        bool cancelSize;
    };
    const Refusal refusals[] = {
        {jpeg, "File format error (only .bmp and .jpg.)", false},
        {text, "Load background picture file  error  ", false},
        {jpg, "", true},
    };
    for (const Refusal& f : refusals) {
        SCOPED_TRACE(f.file);
        plat::testing::ScriptedResponder r;
        r.answerFile(f.file);
        // The first two files are turned down before the size dialog appears, so a handler is
        // queued for the third alone.
        if (f.cancelSize)
            r.onModal([](QWidget& d) { plat::testing::clickButton(d, "Cancel"); }, "SetBackgroundWidthHeightForm");
        command(w, {}, "NewBackgroundPicture");
        EXPECT_EQ(r.messageTexts(),
                  f.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{f.message});
        EXPECT_EQ(w->BackgroundFileName, jpg);
        EXPECT_EQ(w->BackgroundFileExt, ".jpg");
        EXPECT_EQ(w->BackgroundImage.size(), QSize(300, 600));
        // A refusal at either stage, file or size, must not touch the object that is already
        // shown.
        EXPECT_EQ(background->GetRect(), (DrawRect{0, 0, 1600, 3200}));
    }

    // Modify Background Size resizes the object.
    {
        plat::testing::ScriptedResponder r;
        r.onModal(
            [](QWidget& d) {
                auto* e = d.findChild<QLineEdit*>("Edit1");
                e->clear();
                // Only the width is typed; the height keeps the 3200 that the dialog was opened
                // with.
                QTest::keyClicks(e, "2000");
                plat::testing::clickButton(d, "OK");
            },
            "ModifyBackgroundPictureForm");
        command(w, {}, "ModifyBackgroundSize");
    }
    EXPECT_EQ(background->GetRect(), (DrawRect{0, 0, 2000, 3200}));

    // Remove hides it; New shows the same object again.
    command(w, {}, "RemoveBackgroundPicture");
    EXPECT_FALSE(background->Visible());
    EXPECT_TRUE(form->Item("Grid1")->isEnabled());
    {
        plat::testing::ScriptedResponder r;
        r.answerFile(jpg);
        r.onModal([](QWidget& d) { plat::testing::clickButton(d, "OK"); }, "SetBackgroundWidthHeightForm");
        command(w, {}, "NewBackgroundPicture");
    }
    // Removing only hides the object, so choosing a picture again has to reuse it. The count below
    // makes sure that no second background was left in the drawing.
    EXPECT_EQ(w->BackgroundObject, background);
    EXPECT_TRUE(background->Visible());
    int backgrounds = 0;
    w->TopologyLayerModule->AllObjects([&](TcdObject* o) { backgrounds += o->Creator() == w->MapCreator; });
    EXPECT_EQ(backgrounds, 1);

    // Background colour, cancelled and chosen; the grid on and off.
    plat::testing::ScriptedResponder r;
    const plat::draw::DrawColor was = w->TopologyDrawbox->Color();
    // An empty answer stands for a cancelled colour dialog.
    r.answerColor(std::nullopt);
    command(w, {}, "BackgroundColor");
    EXPECT_EQ(w->TopologyDrawbox->Color(), was);
    r.answerColor(0x00E0FF);
    command(w, {}, "BackgroundColor");
    EXPECT_EQ(w->TopologyDrawbox->Color(), 0x00E0FF);
    // Starts with the grid off, as the accepted picture left it. The window, the drawing, the main
    // menu and the context menu each show the state, and all four have to agree after each switch.
    for (bool on : {true, false}) {
        command(w, {}, "Grid");
        EXPECT_EQ(w->GridOn, on);
        EXPECT_EQ(w->TopologyDrawbox->GridVisible(), on);
        EXPECT_EQ(form->Item("Grid1")->isChecked(), on);
        EXPECT_EQ(w->PopupItem("Grid")->isChecked(), on);
    }
}

TEST_F(MapsEditing, TopologyViewMenuWorksOnTheActiveMap)
{
    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);
    // The main menu finds the map through the active window, so the map has to be active here; the
    // second half checks what happens when it is not.
    form->Item("N1251")->trigger();
    EXPECT_FLOAT_EQ(w->ViewScale, 1.25f);
    EXPECT_NEAR(w->TopologyDrawbox->GetScale(), 1.25, 1e-6);
    EXPECT_TRUE(form->Item("N1251")->isChecked());
    EXPECT_FALSE(form->Item("N1001")->isChecked());

    plat::testing::ScriptedResponder r;
    r.onModal(
        [](QWidget& d) {
            auto* e = d.findChild<QLineEdit*>("Edit1");
            // The field shows the scale set by the command before, 1.25 as a percentage.
            EXPECT_EQ(e->text(), "125");
            e->clear();
            QTest::keyClicks(e, "200");
            plat::testing::clickButton(d, "Ok");
        },
        "SetWindowScaleForm");
    form->Item("Customed1")->trigger();
    EXPECT_FLOAT_EQ(w->ViewScale, 2.0f);
    EXPECT_TRUE(form->Item("Customed1")->isChecked());

    r.answerColor(0xF0F0C0);
    form->Item("BackgroundColor1")->trigger();
    EXPECT_EQ(w->TopologyDrawbox->Color(), 0xF0F0C0);
    // A disabled QAction ignores trigger(), so the item is enabled first.
    form->Item("Grid1")->setEnabled(true);
    form->Item("Grid1")->trigger();
    EXPECT_TRUE(w->GridOn);
    EXPECT_TRUE(w->TopologyDrawbox->GridVisible());
    EXPECT_TRUE(w->PopupItem("Grid")->isChecked());

    // The list pane active: no map changes ("Custom" still opens its dialog).
    showNet10();
    // Makes the list the active window. The next check is a precondition: with a map still active,
    // the unchanged values further down would mean nothing.
    form->MdiArea->setActiveSubWindow(form->ListViewForm->mdiSubWindow());
    plat::testing::processEvents(20);
    ASSERT_EQ(form->ActiveMapWindow(), nullptr);
    form->Item("N501")->trigger();
    r.answerColor(0x000000);
    form->Item("BackgroundColor1")->trigger();
    form->Item("Grid1")->trigger();
    bool opened = false;
    r.onModal(
        [&](QWidget& d) {
            opened = true;
            auto* e = d.findChild<QLineEdit*>("Edit1");
            // With no active map there is no scale to show, so the field is empty.
            EXPECT_EQ(e->text(), "");
            QTest::keyClicks(e, "100");
            plat::testing::clickButton(d, "Ok"); // closes with no map to scale
            // Closes the dialog if the button did not, since an open modal dialog would hold up
            // the test.
            if (d.isVisible())
                d.close();
        },
        "SetWindowScaleForm");
    form->Item("Customed1")->trigger();
    EXPECT_TRUE(opened);
    // The scale of 2.0, the colour and the grid are those set in the first half, before the list
    // became active.
    EXPECT_FLOAT_EQ(w->ViewScale, 2.0f);
    EXPECT_EQ(w->TopologyDrawbox->Color(), 0xF0F0C0);
    EXPECT_TRUE(w->GridOn);
    EXPECT_TRUE(r.unexpected().empty());
}

TEST_F(MapsEditing, UnusedCreatorsAreFreedOnceAndTheWindowsOwnKept)
{
    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);
    tool("DomainToolButton");
    drag(w, {1000, 200}, {1300, 400});
    drag(w, {1000, 800}, {1300, 1000});
    tool("RecBitBtn");
    drag(w, {200, 1000}, {400, 1200});
    tool("MoveBtn");
    ASSERT_EQ(w->ShapeObjects.size(), 4u);
    // Only the number is kept: the creator itself is freed below, and a pointer to it could no
    // longer be used.
    const int shapeCreator = w->ShapeObjects[3]->GetMainObject()->CreatorNo();
    {
        plat::testing::ScriptedResponder r;
        r.onModal(yes(), "DeleteDialogForm");
        command(w,
                {w->ShapeObjects[1]->GetMainObject(), w->ShapeObjects[2]->GetMainObject(),
                 w->ShapeObjects[3]->GetMainObject()},
                "Delete");
    }
    ASSERT_EQ(w->ShapeObjects.size(), 1u);
    // The two networks share one creator, so it is noted twice. Freeing entry by entry would
    // delete it a second time, and it belongs to the window, so it must not be freed at all.
    EXPECT_EQ(std::count(w->DeletedCreators.begin(), w->DeletedCreators.end(), w->DomainLines), 2);
    // Puts a live object on the copy list, to show that cleaning up empties the list while core
    // and its creator stay.
    w->CopiedObjects = {w->ShapeObjects[0]->GetMainObject()};
    w->RemoveUnusedCreators();
    EXPECT_TRUE(w->DeletedCreators.empty());
    EXPECT_TRUE(w->CopiedObjects.empty());
    EXPECT_EQ(w->TopologyDrawbox->FindCreator(shapeCreator), nullptr);
    // The lookup by number must still give the same creator, since the window needs it for the
    // next network.
    EXPECT_EQ(w->TopologyDrawbox->FindCreator(w->DomainLines->Number()), w->DomainLines);
    EXPECT_NE(w->ShapeObjects[0]->GetMainObject()->Creator(), nullptr);

    // The window still draws networks; an undo now cannot bring the freed shape back.
    tool("DomainToolButton");
    // Drawing another network shows that DomainLines still works and was not just left in the
    // list.
    drag(w, {1000, 1400}, {1300, 1600});
    tool("MoveBtn");
    ASSERT_EQ(w->ShapeObjects.size(), 2u);
    EXPECT_EQ(w->ShapeObjects[1]->GetKind(), Domain);
    w->PopupItem("Undo")->trigger();
    // Core and the new network are on the map, and the two deleted networks come back: four. The
    // shape's creator was freed, so its undo record has nothing to restore.
    EXPECT_EQ(w->ShapeObjects.size(), 4u); // the two networks, not the shape
    // Each map object has to point to something that is really in the drawing, which would fail if
    // the freed shape had left an entry.
    for (const auto& s : w->ShapeObjects)
        EXPECT_TRUE(w->TopologyLayerModule->Contains(s->GetMainObject()));
}
