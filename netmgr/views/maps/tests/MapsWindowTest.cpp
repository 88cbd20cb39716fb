// The topology map windows inside the network manager's main window with its real panes: new
// topologies, drops from the list pane, the tree pane and the drawing tool bar, the drawing tools,
// label editing, the context menu, zoom, marking, user-defined objects and renaming.
#include "MapsFixture.h"

#include <plat/testing/GuiTest.h>

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

using namespace netmgr;
using netmgrtest::MapsWindow;
using netmgrtest::WritePicture;
using plat::draw::TcdObject;

// Checks the whole path of a new topology, from the typed name to the node, its ids and the opened
// window, and then the names that are refused. The ids on the node and on the window have to
// agree, because the fixture's map() goes from one to the other.
TEST_F(MapsWindow, NewTopologyNamesItsNodeAndOpensItsMap)
{
    // Whatever is selected, the topology goes under "Topology".
    click(item("core"));
    EXPECT_TRUE(newTopology("Lab").empty());
    plat::TreeNode* lab = item("Lab");
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->parent()->text(), "Topology");
    EXPECT_EQ(lab->imageIndex(), GroupIcon);
    const CNode* node = views::TreeViewForm::NodeOf(lab);
    EXPECT_EQ(node->GetChangeState(), NodeNew);
    EXPECT_EQ(node->GetMapType(), TopologyMapType);
    TTopologyForm* w = map("Lab");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), " Topology of Lab");
    EXPECT_TRUE(w->mdiSubWindow()->isMaximized());
    EXPECT_EQ(w->TopologyID, node->GetTopologyID());
    // The counter already stands one past the id just used, so the next topology gets an id of its
    // own.
    EXPECT_EQ(form->NextTopologyID, w->TopologyID + 1);

    struct Case {
        std::string typed;
        std::string message;
        bool created;
    };
    // Names are compared trimmed but with their case: "Lab " clashes with "Lab", while "LAB" does
    // not. Names of devices and domains are taken too, with a different message. The double blank
    // in that message is part of the expected text. The creating row comes last, so the refusals
    // all meet the same set of names.
    const Case cases[] = {
        {"", "Input the topology name", false},
        {"   ", "Input the topology name", false},
        {"Lab", "The Topology Name exist already", false},
        {"Lab ", "The Topology Name exist already", false},
        {"core", "The  name exist in domain already", false},
        {"Net10", "The  name exist in domain already", false},
        {"LAB", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = item("Topology")->count();
        const std::vector<std::string> messages = newTopology(c.typed);
        // A row without a message expects an empty list, not a list holding one empty text.
        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(item("Topology")->count(), before + (c.created ? 1 : 0));
        // The flag is down again after every round, including the one that created a topology, so
        // one dialog's outcome cannot be taken for the next one's.
        EXPECT_FALSE(form->TopologyCreated);
    }
    ASSERT_NE(map("LAB"), nullptr);
    EXPECT_NE(map("LAB"), w);
    EXPECT_NE(map("LAB")->TopologyID, w->TopologyID);

    // A 25th character cannot be typed.
    TNewTopologyForm dialog(*form);
    QTest::keyClicks(dialog.TopoNameEdit, QString(25, 'x'));
    EXPECT_EQ(dialog.TopoNameEdit->text().size(), 24);
    dialog.CancelBtnClick();
    EXPECT_FALSE(form->TopologyCreated);
}

// Drops go through two sources with their own rules: several rows from the list pane, then single
// nodes from the tree. After each step the shapes on the map and the nodes under "Lab" are
// compared together, since a placed device has to appear in both and a refused one in neither.
TEST_F(MapsWindow, DropsFromTheListAndTheTreePlaceDevicesAndNodes)
{
    newTopology("Lab");
    TTopologyForm* w = map("Lab");
    ASSERT_NE(w, nullptr);
    views::ListViewForm* list = showNet10();
    ASSERT_NE(list, nullptr);
    plat::testing::ScriptedResponder r;

    selectRows(list, {"core", "printer", "switch"});
    dragRowsTo(list, w, {400, 800});
    ASSERT_EQ(w->ShapeObjects.size(), 3u);
    const char* names[] = {"core", "printer", "switch"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        OrvantoShapeObject* s = w->ShapeObjects[i].get();
        EXPECT_EQ(s->GetKind(), Device);
        EXPECT_EQ(s->GetObjectID(), i + 1);
        // The first picture starts 10 units right of the drop point and the others follow in steps
        // of 100. For the third, i = 2 gives 610 to 710, from 800 to 900 down.
        EXPECT_EQ(s->GetMainObject()->GetRect(), (plat::draw::DrawRect{410 + 100 * i, 800, 510 + 100 * i, 900}));
        EXPECT_EQ(s->GetLabel()->GetText(), names[i]);
        const int length = static_cast<int>(std::string(names[i]).size());
        // The label is centred by 4 units per character and sits 2 units below the picture. For
        // "core" that is 410 + 50 - 16 = 444, for "printer" 510 + 50 - 28 = 532.
        EXPECT_EQ(s->GetLabel()->GetPos(), QPoint(410 + 100 * i + 50 - 4 * length, 902));
        ASSERT_NE(s->GetConnectPoint(), nullptr);
        EXPECT_EQ(s->GetConnectPoint()->Master(), s->GetMainObject());
        // A device takes three numbers in a row: picture, connection point, label. Code that
        // creates them in another order breaks these two checks.
        EXPECT_EQ(s->GetConnectPoint()->Number(), s->GetMainObject()->Number() + 1);
        EXPECT_EQ(s->GetLabel()->Number(), s->GetMainObject()->Number() + 2);
    }
    EXPECT_EQ(childrenOf("Lab"), (std::vector<std::string>{"core 2", "printer 2", "switch 2"}));
    EXPECT_TRUE(r.messageTexts().empty());

    // Refused list drops place nothing and add no node.
    list = showNet10();
    // Sorting fixes the row order before rows are picked.
    list->listViewColumnClick(0); // core, printer, router, Sub10, switch
    struct Refusal {
        std::set<std::string> rows;
        std::string message;
    };
    // One bad row refuses the whole drop: router is not on the map yet, but it is not placed when
    // Sub10 or core comes along. Domains alone and domains mixed with devices have slightly
    // different messages, "domains" and "domain".
    const Refusal refusals[] = {
        {{"Sub10"}, "Can not paste domains in Topology"},
        {{"router", "Sub10"}, "Can not paste domain in Topology"},
        {{"router", "core"}, "The device core had been in this topology already"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.message);
        // A fresh responder for each case keeps the messages of one refusal out of the next
        // comparison.
        plat::testing::ScriptedResponder each;
        selectRows(list, c.rows);
        dragRowsTo(list, w, {1200, 200});
        EXPECT_EQ(each.messageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(w->ShapeObjects.size(), 3u);
        // A refused drop also clears the selection in the list, so the next case has to select its
        // rows again.
        EXPECT_EQ(list->listView->selCount(), 0);
    }
    EXPECT_EQ(childrenOf("Lab").size(), 3u);

    // From the tree: a device already on the map is refused; another gets its picture and a node.
    {
        plat::testing::ScriptedResponder each;
        tree->treeView->setSelected(item("core"));
        dragTreeSelectionTo(w, {1200, 200});
        EXPECT_EQ(each.messageTexts(), std::vector<std::string>{"The device core had been in this domain already"});
        tree->treeView->setSelected(item("router"));
        dragTreeSelectionTo(w, {800, 400});
        // The count is still the one message from core, so the drop of router was silent.
        EXPECT_TRUE(each.messageTexts().size() == 1);
    }
    ASSERT_EQ(w->ShapeObjects.size(), 4u);
    EXPECT_EQ(w->ShapeObjects[3]->GetObjectID(), 4);
    // A drop from the tree puts the picture's corner exactly on the drop point, without the 10
    // units that a list drop adds.
    EXPECT_EQ(w->ShapeObjects[3]->GetMainObject()->GetRect(), (plat::draw::DrawRect{800, 400, 900, 500}));
    EXPECT_EQ(childrenOf("Lab"), (std::vector<std::string>{"core 2", "printer 2", "switch 2", "router 2"}));
    // A device of the topology itself dropped from under its node changes nothing.
    tree->treeView->setSelected(item("router", 1));
    dragTreeSelectionTo(w, {1200, 600});
    EXPECT_EQ(w->ShapeObjects.size(), 4u);
    EXPECT_EQ(childrenOf("Lab").size(), 4u);

    // The map opened again, its node holding devices: the list pane's rows keep their images.
    list = showNet10();
    // The old window pointer must not be used from here on. The click on the node opens the map
    // again, and map() fetches the new window.
    w->closeForm();
    plat::testing::processEvents(20);
    click(item("Lab"));
    w = map("Lab");
    ASSERT_NE(w, nullptr);
    // The flag and the row images are looked at after the reopened map has been painted and the
    // event loop has run, so changes made by the painting are included.
    w->repaint();
    plat::testing::processEvents(50);
    EXPECT_TRUE(w->ObjectsPredefined);
    for (int i = 0; i < list->listView->items().count(); ++i)
        EXPECT_NE(list->listView->items().item(i)->imageIndex(), DisconnectIcon)
            << list->listView->items().item(i)->caption();
}

// Runs through the drawing tools on one map. New objects are appended to ShapeObjects, so back()
// is the one just drawn, and the select tool is chosen before each double click so that the click
// opens or edits and does not draw.
TEST_F(MapsWindow, ToolsDrawLinksShapesNetworksAndTexts)
{
    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);
    OrvantoShapeObject* core = deviceOn(w, 1);
    ASSERT_NE(core, nullptr);

    // A link drawn from the device's picture starts at its connection point and follows it.
    tool("LineToolButton");
    // The start point lies inside core's picture, which spans 410 to 510 and 400 to 500; the end
    // lies on empty ground.
    drag(w, {456, 448}, {1000, 448});
    ASSERT_EQ(w->ShapeObjects.size(), 2u);
    OrvantoShapeObject* link = w->ShapeObjects[1].get();
    EXPECT_EQ(link->GetKind(), Link);
    TcdObject* line = link->GetMainObject();
    EXPECT_EQ(line->GetMaster(), core->GetConnectPoint());
    EXPECT_EQ(line->GetRect().Left, core->GetConnectPoint()->RefPoint().x());
    // Moving the picture takes its connection point along, and the link's start has to follow
    // without being drawn again.
    core->GetMainObject()->MoveBy(0, 160);
    EXPECT_EQ(line->GetRect().Top, core->GetConnectPoint()->RefPoint().y());
    // No width has been picked yet, so this is the default; it equals the menu entry "3" below.
    EXPECT_EQ(line->Creator()->GetGenerator().penWidth, 7);

    // Width "3" gives 7 units solid; "Dot" one unit dotted.
    struct Pen {
        const char* item;
        int width;
        std::uint8_t style;
    };
    // Solid and broken styles alternate, so each pick has to replace both values. After "Dot" with
    // width 1, "4" must give 10 and solid again; after that, "Dash" must fall back to 1.
    for (const Pen& p : {Pen{"3", 7, plat::draw::psSolid}, Pen{"Dot", 1, plat::draw::psDot},
                         Pen{"4", 10, plat::draw::psSolid}, Pen{"Dash", 1, plat::draw::psDash}}) {
        SCOPED_TRACE(p.item);
        form->DrawToolForm->PopupMenu1->findChild<QAction*>(p.item)->trigger();
        // The line tool is not triggered again: after a pick in this menu a drag draws the next
        // link. The four links lie on top of each other, which does no harm as the newest is read
        // from the back.
        drag(w, {1200, 1000}, {1400, 1040});
        OrvantoShapeObject* s = w->ShapeObjects.back().get();
        ASSERT_EQ(s->GetKind(), Link);
        EXPECT_EQ(s->GetMainObject()->Creator()->GetGenerator().penWidth, p.width);
        EXPECT_EQ(s->GetMainObject()->Creator()->GetGenerator().penStyle, p.style);
    }

    // A network drawn and double-clicked gets the label "Network" in edit; the edit takes 30
    // characters and Enter places the label under its object.
    tool("DomainToolButton");
    drag(w, {200, 1200}, {600, 1400});
    OrvantoShapeObject* domain = w->ShapeObjects.back().get();
    ASSERT_EQ(domain->GetKind(), Domain);
    tool("MoveBtn");
    // The point is near the middle of the drawn network, 200 to 600 across and 1200 to 1400 down.
    // It has no label until this double click creates one.
    QTest::mouseDClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {400, 1296}));
    ASSERT_NE(domain->GetLabel(), nullptr);
    EXPECT_TRUE(w->TextEdit->isVisible());
    EXPECT_EQ(w->TextEdit->text(), "Network");
    EXPECT_EQ(w->EditedText, domain->GetLabel());
    w->TextEdit->selectAll();
    QTest::keyClicks(w->TextEdit, QString(40, 'n'));
    EXPECT_EQ(w->TextEdit->text().size(), 30);
    QTest::keyClick(w->TextEdit, Qt::Key_Return);
    EXPECT_EQ(w->EditedText, nullptr);
    EXPECT_FALSE(w->TextEdit->isVisible());
    EXPECT_EQ(domain->GetLabel()->GetText(), std::string(30, 'n'));
    const auto m = domain->GetMainObject()->GetRect();
    const auto l = domain->GetLabel()->GetRect();
    // The label's middle lies under the object's middle. For an object from 200 to 600 and a label
    // 100 wide, its left edge is 200 + 200 - 50 = 350.
    EXPECT_EQ(l.Left, m.Left + m.Width() / 2 - l.Width() / 2);

    // A shape gets "ObjectText".
    tool("RecBitBtn");
    drag(w, {1600, 200}, {1800, 400});
    OrvantoShapeObject* shape = w->ShapeObjects.back().get();
    ASSERT_EQ(shape->GetKind(), Shape);
    tool("MoveBtn");
    QTest::mouseDClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1696, 296}));
    ASSERT_NE(shape->GetLabel(), nullptr);
    EXPECT_EQ(w->TextEdit->text(), "ObjectText");
    // The edit is ended from code here, so that it is closed before the next tool is used.
    w->EndTextEdit();

    // The text tool: black "Text" at height 50.
    tool("ToolButton1");
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1600, 1600}));
    OrvantoShapeObject* text = w->ShapeObjects.back().get();
    ASSERT_EQ(text->GetKind(), Text);
    EXPECT_EQ(text->GetTextObject()->GetText(), "Text");
    EXPECT_EQ(text->GetTextObject()->GetPos(), QPoint(1600, 1600));
    EXPECT_EQ(text->GetTextObject()->Creator()->GetGenerator().fontHeight, 50);
    EXPECT_EQ(text->GetTextObject()->Creator()->GetGenerator().fontColor, 0);
    // The tool placed one text; a further click selects, it adds nothing.
    const size_t objects = w->ShapeObjects.size();
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1900, 1700}));
    EXPECT_EQ(w->ShapeObjects.size(), objects);

    // A double click on the device makes its node under the topology the current node (the module
    // start goes from there).
    tool("MoveBtn");
    // The rectangle is read again because core was moved 160 units down above; the point used
    // after the drop would now miss the picture.
    const plat::draw::DrawRect picture = core->GetMainObject()->GetRect();
    QTest::mouseDClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {},
                       screen(w, {picture.Left + 48, picture.Top + 48}));
    // The second "core" in the tree is the one under "Lab"; the first is the device in Net10.
    EXPECT_EQ(form->Selection().CurrentNode, views::TreeViewForm::NodeOf(item("core", 1)));

    const std::string path = plat::testing::outputDir() + "/maps_window.png";
    // This checks that the window could be drawn and saved. The picture itself is not compared
    // with anything.
    ASSERT_TRUE(plat::testing::grabToPng(*form, path));
}

// Puts one object of each of four kinds on a map, then marks different sets of them and compares
// which menu entries are visible and which of those are greyed. The last part opens the menus by
// real right clicks.
TEST_F(MapsWindow, ContextMenuFollowsTheMarkedObjects)
{
    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);
    tool("RecBitBtn");
    drag(w, {1000, 200}, {1200, 400});
    tool("LineToolButton");
    drag(w, {200, 1000}, {600, 1000});
    tool("ToolButton1");
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1000, 1000}));
    tool("MoveBtn");
    ASSERT_EQ(w->ShapeObjects.size(), 4u);
    // ShapeObjects keeps the order of creation: the dropped device, then the rectangle, the link
    // and the text. A text is reached through GetTextObject, the others through GetMainObject.
    TcdObject* device = w->ShapeObjects[0]->GetMainObject();
    TcdObject* shape = w->ShapeObjects[1]->GetMainObject();
    TcdObject* line = w->ShapeObjects[2]->GetMainObject();
    TcdObject* text = w->ShapeObjects[3]->GetTextObject();

    // Absent means there is no background object, Hidden that there is one which is not visible.
    // The menu has to treat both alike: changing the size and removing are greyed.
    enum class Back { Absent, Shown, Hidden };
    struct Case {
        const char* what;
        std::vector<TcdObject*> marked;
        Back background;
        std::set<std::string> shown;
        std::set<std::string> disabled;
    };
    // The dropped row stays on the clipboard: Paste is offered on the empty map.
    const std::set<std::string> backgroundItems = {
        "Undo", "Paste", "NewBackgroundPicture", "ModifyBackgroundSize", "RemoveBackgroundPicture", "BackgroundColor",
        "Grid"};
    // With nothing marked the background entries appear, and a visible background takes "Grid"
    // away. One marked object brings Copy and the entry for its kind, such as FontSize or
    // LineStyle. A mixed marking loses Copy and offers Color, and the background then plays no
    // part, which is why the last row has one shown.
    const Case cases[] = {
        {"nothing", {}, Back::Absent, backgroundItems, {"ModifyBackgroundSize", "RemoveBackgroundPicture"}},
        {"nothing, background shown",
         {},
         Back::Shown,
         {"Undo", "Paste", "NewBackgroundPicture", "ModifyBackgroundSize", "RemoveBackgroundPicture",
          "BackgroundColor"},
         {}},
        {"nothing, background hidden",
         {},
         Back::Hidden,
         backgroundItems,
         {"ModifyBackgroundSize", "RemoveBackgroundPicture"}},
        {"a text",
         {text},
         Back::Absent,
         {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "Color", "FontSize"},
         {}},
        {"a link",
         {line},
         Back::Absent,
         {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "Color", "LineStyle"},
         {}},
        {"a shape", {shape}, Back::Absent, {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "ShapeStyle"}, {}},
        {"a device and a shape",
         {device, shape},
         Back::Shown,
         {"Undo", "Delete", "BringToFront", "SendToBack", "Color"},
         {}},
    };
    // Holds every name that is looked up. "Shape" is in no expected set, so the loop also proves
    // that it stays hidden. A new menu entry has to be added here, or the test will not notice it.
    const std::vector<std::string> all = {"Copy",
                                          "Paste",
                                          "Undo",
                                          "Delete",
                                          "BringToFront",
                                          "SendToBack",
                                          "Color",
                                          "FontSize",
                                          "LineStyle",
                                          "ShapeStyle",
                                          "Shape",
                                          "NewBackgroundPicture",
                                          "ModifyBackgroundSize",
                                          "RemoveBackgroundPicture",
                                          "BackgroundColor",
                                          "Grid"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer may still hold the background that the previous round removed from the
        // layer, so it is cleared before a new one is made.
        w->BackgroundObject = nullptr;
        if (c.background != Back::Absent) {
            w->BackgroundObject = w->MapCreator->SetNewObj(QPoint(0, 0));
            w->BackgroundObject->SetVisible(c.background == Back::Shown);
        }
        w->TopologyLayerModule->UnmarkAll();
        for (TcdObject* o : c.marked)
            w->TopologyLayerModule->MarkObject(o);
        // The menu is built but not opened; the visible and enabled flags of its actions can be
        // read without that.
        ASSERT_TRUE(w->BuildContextMenu());
        std::set<std::string> shown, disabled;
        for (const std::string& name : all) {
            if (w->PopupItem(name)->isVisible())
                shown.insert(name);
            // Greyed entries are counted only while visible, so the state of a hidden entry does
            // not matter to the comparison.
            if (!w->PopupItem(name)->isEnabled() && w->PopupItem(name)->isVisible())
                disabled.insert(name);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(disabled, c.disabled);
        if (w->BackgroundObject)
            w->TopologyLayerModule->Remove(w->BackgroundObject);
    }
    // The last case had a background, which has been removed from the layer. The map must not keep
    // pointing to it during the clicks that follow.
    w->BackgroundObject = nullptr;

    // A right click on one device opens the device menu; on a text the map menu with its size.
    w->TopologyLayerModule->UnmarkAll();
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::RightButton, {}, screen(w, {456, 448}));
    EXPECT_TRUE(form->DeviceMenu->isVisible());
    EXPECT_FALSE(w->TopologyPopupMenu->isVisible());
    form->DeviceMenu->hide();
    // The text tool makes height 50, which is not among the sizes in the menu. 48 is, so exactly
    // one entry has to be ticked.
    text->Creator()->ModifyGenerator([](plat::draw::Generator& g) { g.fontHeight = 48; });
    // The rectangle is read after the height changed, and the point is taken 4 units inside its
    // corner so that the click hits the text.
    const QPoint inText(text->GetRect().Left + 4, text->GetRect().Top + 4);
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::RightButton, {}, screen(w, inText));
    EXPECT_TRUE(w->TopologyPopupMenu->isVisible());
    EXPECT_TRUE(w->PopupItem("FontSize")->isVisible());
    for (const char* size : {"36", "42", "48", "54", "60", "66"})
        EXPECT_EQ(w->PopupItem(size)->isChecked(), std::string(size) == "48") << size;
    w->TopologyPopupMenu->hide();
}

// Opens two maps with the same device on both. That shows what belongs to one map, such as zoom
// and marking, and what has to reach both, such as a device's image.
TEST_F(MapsWindow, ZoomRaiseMarkAndDeviceImages)
{
    newTopology("Lab");
    newTopology("Lab2");
    TTopologyForm* lab = map("Lab");
    TTopologyForm* lab2 = map("Lab2");
    ASSERT_TRUE(lab && lab2);
    views::ListViewForm* list = showNet10();
    selectRows(list, {"core"});
    dragRowsTo(list, lab, {400, 400});
    list = showNet10();
    selectRows(list, {"core"});
    dragRowsTo(list, lab2, {800, 800});

    lab->showForm();
    plat::testing::processEvents(10);
    form->Item("N1251")->trigger();
    EXPECT_FLOAT_EQ(lab->ViewScale, 1.25f);
    EXPECT_DOUBLE_EQ(lab->TopologyDrawbox->GetScale(), 1.25);
    // Scale 2.0 matches none of the fixed entries, so the tick goes to "Customed1". The scale is
    // set from code, and the test updates the menu itself; a choice in the menu moves the tick
    // without that call.
    lab->SetViewScale(2.0);
    lab->UpdateZoomMenu();
    for (const char* n : {"N501", "N751", "N1001", "N1251", "N1501", "Customed1"})
        EXPECT_EQ(form->Item(n)->isChecked(), std::string(n) == "Customed1") << n;
    form->Item("N1251")->trigger();
    for (const char* n : {"N501", "N751", "N1001", "N1251", "N1501", "Customed1"})
        EXPECT_EQ(form->Item(n)->isChecked(), std::string(n) == "N1251") << n;

    // A click on "Lab" raises its window; no second one opens.
    lab2->showForm();
    click(item("Lab"));
    EXPECT_EQ(plat::activeMdiChild(form->MdiArea), lab);
    int maps = 0;
    // The cast gives null for windows that are not maps, so those add 0 and the sum is the number
    // of open maps.
    for (plat::Form* f : plat::mdiChildren(form->MdiArea))
        maps += qobject_cast<TMapWindow*>(f) != nullptr;
    EXPECT_EQ(maps, 2);

    // A click on the device under "Lab" marks its object.
    lab->TopologyLayerModule->UnmarkAll();
    // Index 1 is the core under "Lab"; index 0 is the device in Net10. Marks are cleared before,
    // so the one found must come from this click.
    click(item("core", 1));
    ASSERT_EQ(lab->TopologyLayerModule->GetMarkSave().size(), 1u);
    EXPECT_EQ(lab->TopologyLayerModule->GetMarkSave()[0], deviceOn(lab, 1)->GetMainObject());

    form->SetDeviceImage(1, DisconnectIcon);
    // One call with the device's id has to change its picture on every open map that shows it, not
    // just on the active one.
    for (TTopologyForm* w : {lab, lab2})
        EXPECT_EQ(deviceOn(w, 1)->GetMainObject()->Picture(),
                  (plat::draw::PictureRef{plat::draw::PictureKind::Icon, DisconnectIcon}));
}

// Starts real programs that write down their arguments. The module path, the browser command and
// the home page are set before the double click, and the recorded arguments then show what was
// started and how.
TEST_F(MapsWindow, DoubleClickOnADeviceStartsItsModuleOrOffersTheDownload)
{
    // Programs that record their arguments.
    auto recorder = [&](const std::string& name) {
        orvtest::writeArgumentRecorder(inst.root.file("bin/" + name));
        return inst.root.file("bin/" + name);
    };
    auto recorded = [&](const std::string& name) { return orvtest::recordedArguments(inst.root.file("bin/" + name)); };
    const std::string modules = "\\SOFTWARE\\Corvane\\Modules\\ExePath";
    netmgrtest::SetPath(modules, recorder("vsm7421g"), "1.3.6.1.4.1.32473.1");
    // The recorded browser argument further down is the page address itself, so "%1" is where the
    // address is put in.
    netmgrtest::SetPath("\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", recorder("browser") + " %1", "Browser");
    netmgrtest::SetPath("\\SOFTWARE\\Corvane\\Orvanto5.1", "https://www.corvane.example/", "Home Page");

    TTopologyForm* w = labWithCore();
    ASSERT_NE(w, nullptr);
    tool("MoveBtn");
    QTest::mouseDClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {456, 448}));
    // The values come from core's row in the fixture's database. "/Rpub lic" arrives as a single
    // argument although it contains a blank, so the quoting of the command line has to keep it
    // together.
    EXPECT_EQ(recorded("vsm7421g"), (std::vector<std::string>{"/I10.0.0.5", "/Rpub lic", "/Wprivate"}));
    EXPECT_EQ(form->Selection().CurrentNode, views::TreeViewForm::NodeOf(item("core", 1)));

    // No module for the device: the download question; "Yes" opens the maker's page.
    netmgrtest::SetPath(modules, "", "1.3.6.1.4.1.32473.1");
    {
        plat::testing::ScriptedResponder r;
        // The answer is tied to the exact message text, including its trailing blank.
        r.answerMessage(plat::mrYes, "The Modules of this device does not exist. Download the module. ");
        QTest::mouseDClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {456, 448}));
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
        // Nothing pending means the question really was asked; without this the test would also
        // pass if it never came.
        EXPECT_EQ(r.pending(), 0);
    }
    EXPECT_EQ(recorded("browser"), std::vector<std::string>{"https://www.corvane.example/"});
}

// The messages of files that could not be read.
std::vector<std::string> openErrors(const plat::testing::ScriptedResponder& r)
{
    std::vector<std::string> out;
    for (const std::string& m : r.messageTexts())
        if (m.find(" Open file ") == 0)
            out.push_back(m);
    return out;
}

// Follows user-defined objects through adding, storing, dropping, deleting, the upper limit and
// two restarts on changed files. An object has an id and a file number; they start out equal and
// part once an object has been deleted.
TEST_F(MapsWindow, UserDefinedObjectsAreNumberedStoredAndDropped)
{
    orvtest::TempDir pictures;
    const std::string folder = plat::resolvePath(form->TopologyPath) + "/PublicUserDefineObj/";
    TDrawToolForm* bar = form->DrawToolForm;
    // No map active: the tools are off.
    EXPECT_FALSE(bar->Buttons["ToolButton7"]->isEnabled());
    newTopology("Lab");
    TTopologyForm* w = map("Lab");
    ASSERT_TRUE(bar->Buttons["ToolButton7"]->isEnabled());

    // The file answer has to be queued before the tool is triggered, since the dialog is answered
    // during that call. The picture is written to a separate folder; the program stores its own
    // copy under a numbered name.
    auto add = [&](const std::string& name) {
        plat::testing::ScriptedResponder r;
        r.answerFile(WritePicture(pictures.path(), name + ".jpg", Qt::red));
        bar->Buttons["ToolButton7"]->trigger();
        return r.messageTexts();
    };
    auto records = [&] {
        std::vector<std::pair<int, int>> out;
        // Entry 0 is the header, so the objects start at 1.
        for (int i = 1; i < form->UserObjectRecords.Count(); ++i) {
            auto r = DecodeUserObjectRecord(form->UserObjectRecords.Item<kSmallRecordSize>(i));
            out.emplace_back(r.Id, r.FileNo);
        }
        return out;
    };
    for (const char* n : {"A", "B", "C"})
        EXPECT_TRUE(add(n).empty());
    EXPECT_EQ(records(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(plat::fileExists(folder + "Pic" + std::to_string(i) + ".jpg"));
    EXPECT_EQ(form->UserObjectItems[2]->objectName(), "Pic2");

    // The record file: count, capacity, then the header (last id 2) and the three objects.
    std::string bytes;
    ASSERT_TRUE(plat::readFile(folder + "PublicUDObjCreator.Data", bytes));
    // Two leading words make 8 bytes, followed by four records of 20 bytes: 88 in all.
    ASSERT_EQ(bytes.size(), 8u + 4 * 20);
    auto word = [&](std::size_t at) {
        return plat::draw::readInt32LE(reinterpret_cast<const std::uint8_t*>(&bytes[at]));
    };
    EXPECT_EQ(word(0), 4);
    EXPECT_GE(word(4), 4);
    // Ids and file numbers still run alike here, so the second and fourth words are equal in the
    // object rows. Word f of record r lies at 8 + 20r + 4f: r = 2 and f = 3 give byte 60, which
    // holds 1.
    const std::int32_t expected[4][5] = {{0, 2, 1, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, 1, 1, 0}, {0, 2, 1, 2, 0}};
    for (int r = 0; r < 4; ++r)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(word(8 + 20 * r + 4 * f), expected[r][f]) << "record " << r << " word " << f;

    // A picture dropped on the map: a UserDefined object labelled "NewObj" that shows object 1.
    {
        std::unique_ptr<QMimeData> mime(plat::dragData(form->UserObjectItems[1]));
        dropOn(w, mime.get(), {400, 400});
    }
    ASSERT_EQ(w->ShapeObjects.size(), 1u);
    EXPECT_EQ(w->ShapeObjects[0]->GetKind(), UserDefined);
    EXPECT_EQ(w->ShapeObjects[0]->GetPictureNo(), 1);
    EXPECT_EQ(w->ShapeObjects[0]->GetLabel()->GetText(), "NewObj");
    EXPECT_EQ(w->ShapeObjects[0]->GetMainObject()->GetRect(), (plat::draw::DrawRect{400, 400, 500, 500}));

    // Deleting A and adding D: id 3 in Pic0.jpg.
    {
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrYes, "Delete the picture maybe will make some topology crash");
        // The press chooses the picture that the menu's delete entry then works on.
        QTest::mousePress(form->UserObjectItems[0], Qt::LeftButton);
        QTest::mouseRelease(form->UserObjectItems[0], Qt::LeftButton);
        bar->UDFPopupMenu->findChild<QAction*>("Delete5")->trigger();
        EXPECT_TRUE(r.unexpected().empty());
    }
    EXPECT_FALSE(plat::fileExists(folder + "Pic0.jpg"));
    EXPECT_EQ(records(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
    EXPECT_TRUE(add("D").empty());
    // D continues the ids with 3 but takes the freed file number 0. A map that still names id 0
    // therefore does not suddenly show D's picture.
    EXPECT_EQ(records(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 0}}));
    EXPECT_EQ(form->UserObjectItems.size(), 3u);
    EXPECT_EQ(form->UserObjectItems[2]->objectName(), "Pic0");

    // Up to fifteen; the sixteenth is refused.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(add("E" + std::to_string(i)).empty());
    EXPECT_EQ(form->UserObjectCount, 15);
    EXPECT_EQ(add("F"), std::vector<std::string>{"Maximum number of user define object is 15"});
    EXPECT_EQ(form->UserObjectCount, 15);

    // The tree pane's activation (the focus goes into it) turns the tools off.
    w->TopologyDrawbox->setFocus();
    tree->treeView->setFocus();
    plat::testing::processEvents(10);
    EXPECT_FALSE(bar->Buttons["ToolButton7"]->isEnabled());
    EXPECT_FALSE(bar->PublicToolBar->isEnabled());

    // A missing picture is reported and leaves an empty picture in its place.
    Stop();
    std::remove((folder + "Pic1.jpg").c_str());
    {
        plat::testing::ScriptedResponder r;
        Start(&r);
        EXPECT_EQ(openErrors(r), std::vector<std::string>{" Open file " + folder + "Pic1.jpg Error"});
    }
    ASSERT_EQ(form->UserObjectItems.size(), 15u);
    // After A was deleted, the order is Pic1, Pic2, Pic0 and so on, so the missing picture is at
    // index 0. It keeps its place, and the ones behind it do not move up.
    EXPECT_TRUE(qobject_cast<UserObjectPicture*>(form->UserObjectItems[0])->Image().isNull());
    EXPECT_EQ(form->UserObjectItems[1]->objectName(), "Pic2");
    EXPECT_FALSE(qobject_cast<UserObjectPicture*>(form->UserObjectItems[1])->Image().isNull());

    // A damaged record file: its message, no objects.
    Stop();
    std::ofstream(folder + "PublicUDObjCreator.Data", std::ios::binary | std::ios::trunc) << "\x05\x00\x00\x00";
    {
        plat::testing::ScriptedResponder r;
        Start(&r);
        // This message carries the path as it is configured, while the one for a picture carries
        // the resolved path.
        EXPECT_EQ(openErrors(r), std::vector<std::string>{" Open file " + form->TopologyPath +
                                                          "PublicUserDefineObj/PublicUDObjCreator.Data Error"});
    }
    EXPECT_TRUE(form->UserObjectItems.empty());
    EXPECT_EQ(form->UserObjectCount, 0);
}

// Renames a topology and a device through the rename dialog. The node is marked in use while its
// dialog is open, and every way of closing it has to take that mark away, or the node could not be
// renamed again.
TEST_F(MapsWindow, RenameCarriesTheNameToTheMapAndReleasesTheNode)
{
    newTopology("Lab");
    TTopologyForm* w = map("Lab");
    ASSERT_NE(w, nullptr);
    // Opens the rename dialog and returns it still open, with the messages shown so far. The
    // caller has to close it by OK, Cancel or the close box.
    auto rename = [&](const std::string& typed) {
        plat::testing::ScriptedResponder r;
        if (typed == "Lab") {
            click(item(typed));
            form->Item("Rename1")->trigger();
        } else {
            // A device: its Rename comes from the device's own commands.
            tree->treeView->setSelected(item(typed));
            // Selecting from code is no click, so the current node that the command works on is
            // set by hand.
            form->Selection().CurrentNode = views::TreeViewForm::NodeOf(item(typed));
            form->Rename1Click();
        }
        auto* dialog = qobject_cast<TModifyAliasNameForm*>(QApplication::activeModalWidget());
        // Being visible is required so that a dialog closed by an earlier rename is not picked up
        // in place of the new one.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TModifyAliasNameForm*>(top); d && d->isVisible())
                dialog = d;
        EXPECT_NE(dialog, nullptr);
        return std::make_pair(dialog, r.messageTexts());
    };

    // Its own name is refused; the dialog stays open with the node in use.
    auto [same, none] = rename("Lab");
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(none.empty());
    const CNode* lab = views::TreeViewForm::NodeOf(item("Lab"));
    EXPECT_TRUE(lab->GetInUse());
    {
        plat::testing::ScriptedResponder r;
        same->OKBtnClick();
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{"The  name exist already in Topology"});
        // The first dialog is still open after its refusal, so a second rename of the same node
        // has to be turned away.
        form->Item("Rename1")->trigger();
        EXPECT_EQ(r.messageTexts().back(), "Node Lab is still in use");
    }
    // Cancel releases it.
    plat::testing::clickButton(*same, "Cancel");
    plat::testing::processEvents(10);
    EXPECT_FALSE(lab->GetInUse());

    // The close box too.
    auto [closed, none2] = rename("Lab");
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(lab->GetInUse());
    closed->close();
    // The event loop runs before the check so that whatever the closing left to be done has
    // happened.
    plat::testing::processEvents(10);
    EXPECT_FALSE(lab->GetInUse());

    // A new name reaches the tree and the map's caption, trimmed.
    auto [dialog, none3] = rename("Lab");
    ASSERT_NE(dialog, nullptr);
    // The trailing blank must be gone in the tree, in the alias name and in the caption.
    plat::testing::typeText(dialog->Edit1, "Lab2 ");
    dialog->OKBtnClick();
    plat::testing::processEvents(10);
    ASSERT_NE(item("Lab2"), nullptr);
    EXPECT_EQ(views::TreeViewForm::NodeOf(item("Lab2"))->GetAliasName(), "Lab2");
    EXPECT_EQ(w->caption(), " Topology of Lab2");
    EXPECT_FALSE(views::TreeViewForm::NodeOf(item("Lab2"))->GetInUse());

    // A saved device renamed is marked changed, so the save writes the new name.
    auto [device, none4] = rename("router");
    ASSERT_NE(device, nullptr);
    plat::testing::typeText(device->Edit1, "edge");
    device->OKBtnClick();
    ASSERT_NE(item("edge"), nullptr);
    EXPECT_EQ(views::TreeViewForm::NodeOf(item("edge"))->GetChangeState(), NodeChanged);

    // The save at the close writes both names into the database file.
    {
        // closeForm runs the three dialogs before it returns, so their handlers are set up
        // beforehand. The checks after it require that each was used and that no other dialog
        // came.
        plat::testing::ScriptedResponder r;
        r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MsgYesNOForm");
        r.onModal([](QWidget&) {}, "SaveToDBForm"); // the pass runs and closes the dialog itself
        r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MessageForm");
        EXPECT_TRUE(form->closeForm());
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
        EXPECT_EQ(r.pending(), 0);
    }
    // The names are read by the sqlite3 program and not through the application's own connection,
    // so what counts is what reached the file. The query stands in double quotes on the command
    // line and must not contain any itself.
    auto sqlite = [&](const std::string& sql) {
        const std::string command = "sqlite3 '" + inst.root.path() + "/db/NodeInfoDB.mdb' \"" + sql + "\"";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    };
    EXPECT_EQ(sqlite("select MapName from MapTab where ParentID = 5"), "Lab2\n");
    // Device 4 is the former router in the fixture's numbering. sqlite3 ends each row with a line
    // break, so the expected text has one too, and a second matching row would make the comparison
    // fail.
    EXPECT_EQ(sqlite("select AliasName from GeneralInfoTab where DeviceID = 4"), "edge\n");
}
