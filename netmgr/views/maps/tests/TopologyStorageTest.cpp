// Maps stored with the network and opened again: the saved row and picture file, the map as it
// was (in the same run and after a new start), pictures that follow the map's background, damaged
// rows, deleted devices and topologies, the question before a changed map closes, device labels
// and the device menu's colour and stacking.
#include "MapsFixture.h"

#include <netmgr/app/NodeDialogs.h>
#include <plat/testing/GuiTest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace netmgr;
using netmgrtest::MapsWindow;
using plat::draw::TcdObject;
using plat::testing::ScriptedResponder;

namespace {

// Returns an empty string when the box has no Label1, so a missing label shows up as a failed
// comparison and not as a null dereference.
std::string LabelOf(QWidget& box)
{
    auto* label = box.findChild<QLabel*>("Label1");
    return label ? label->text().toStdString() : std::string();
}

// What the database's own shell says.
std::string Sqlite(const std::string& db, const std::string& sql)
{
    // The statement stands inside shell double quotes and the path inside single quotes, so SQL
    // passed here must do without double quotes, dollar signs and backticks. Columns come back
    // parted by one space, which the expected strings and the splitting of the two hex blobs
    // depend on.
    const std::string command = "sqlite3 -separator ' ' '" + db + "' \"" + sql + "\"";
    std::string out;
    // If the shell cannot be started, the result is an empty string.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // fgets takes at most 511 characters a pass, so long rows are pieced together. Six stored
        // objects make a 488-byte blob, which is 976 hex digits and needs more than one pass.
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    // The shell ends its output with a newline; without this trimming a count could not be
    // compared with plain "4" or "0".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Adds to MapsWindow the steps the tests share: draw a known map, save it, restart, open it again
// and describe its objects as text that can be compared. Tests can mix these with direct edits of
// the database or the picture folder, because both belong to the installation that outlives a
// restart.
class TopologyStorage : public MapsWindow {
protected:
    // "Save To Database" answered Yes; the messages shown (the error, when it failed).
    std::vector<std::string> save()
    {
        // The answers have to be in place before Save1Click, because the dialogs appear while the
        // command runs. SaveToDBForm gets a handler that presses nothing, and MessageForm is
        // answered with Yes.
        ScriptedResponder r;
        r.answerMessage(plat::mrYes, "Save To Database ");
        r.onModal([](QWidget&) {}, "SaveToDBForm");
        r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MessageForm");
        form->Save1Click();
        plat::testing::processEvents(10);
        std::vector<std::string> shown = r.messageTexts();
        // The question itself is taken out, so an empty result means the save had nothing to
        // report, and whatever is left is an error text.
        std::erase(shown, "Save To Database ");
        return shown;
    }
    // The main window closed and started again on the same installation.
    void restart()
    {
        // Map and tree pointers taken before this call belong to the old window; tests must fetch
        // them again with open or item. Plain ids and paths stay usable.
        Stop();
        Start();
    }
    // A click on the topology's node opens its map; the messages it showed.
    TTopologyForm* open(const std::string& name, std::vector<std::string>* messages = nullptr)
    {
        ScriptedResponder r;
        // Null has two meanings for callers: with no such tree node the messages are left
        // untouched, while a map that refused to open still has its messages handed over.
        if (!item(name))
            return nullptr;
        click(item(name));
        TTopologyForm* w = map(name);
        if (w) {
            w->repaint();
            plat::testing::processEvents(20);
        }
        if (messages)
            *messages = r.messageTexts();
        return w;
    }
    std::string database() const { return inst.db.path(); }
    std::string picture(int id, const char* ext) const { return TopologyPicturePath(form->TopologyPath, id, ext); }
    // A background picture as the background command gives one: the file, its size and the object.
    void setBackground(TTopologyForm* w, const std::string& path, const char* ext)
    {
        std::string bytes;
        // An ASSERT in a helper only leaves the helper, so the calling test runs on after a
        // failure here; it also requires the helper to return void.
        ASSERT_TRUE(plat::readFile(path, bytes));
        ASSERT_TRUE(w->SetBackgroundPicture(ext, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
        // The size is set by hand on both the window and the generator and does not depend on the
        // file: the 16 by 16 bitmap used later is also recorded as 1200 by 800.
        w->BackgroundWidth = 1200;
        w->BackgroundHeight = 800;
        w->MapCreator->ModifyGenerator([](plat::draw::Generator& g) {
            g.width = 1200;
            g.height = 800;
        });
        // A second call swaps the picture but keeps the background object, so replacing a .jpg
        // with a .bmp does not stack two backgrounds.
        if (!w->BackgroundObject)
            w->BackgroundObject = w->MapCreator->SetNewObj(QPoint(0, 0), QPoint(1200, 800));
    }
    // Every map object: kind, id, numbers, rectangle, label text, icon, colour.
    static std::vector<std::string> objects(TTopologyForm* w)
    {
        // One line per shape in the order of ShapeObjects, so comparing two results also catches
        // objects that changed places.
        std::vector<std::string> out;
        for (const auto& s : w->ShapeObjects) {
            // The record has to be brought up to date from the drawing before it is read, or the
            // line could describe an earlier state.
            s->UpdateData();
            const OrvantoShapeObjectData& d = s->GetData();
            std::ostringstream line;
            line << d.Kind << " id " << d.ObjectID << " main " << d.MainCreatorNo << "/" << d.MainObjectNo << " label "
                 << d.LabelCreatorNo << "/" << d.LabelObjectNo << " point " << d.ConnectCreatorNo << "/"
                 << d.ConnectObjectNo << " icon " << d.IconIndex << " colour " << d.Color << " picture " << d.PictureNo;
            if (TcdObject* m = s->GetMainObject()) {
                const auto r = m->GetRect();
                line << " at " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
            }
            // The label is preferred and the text object is the fallback; a shape with neither
            // gets no text part.
            if (TcdObject* t = s->GetLabel() ? s->GetLabel() : s->GetTextObject())
                line << " text '" << t->GetText() << "' at " << t->GetPos().x() << "," << t->GetPos().y();
            out.push_back(line.str());
        }
        return out;
    }
    // "lab" with core and printer dropped from the tree, a link between them, a shape, a text and
    // a user-defined picture.
    TTopologyForm* drawLab()
    {
        // The result has six entries in ShapeObjects: two devices, link, rectangle, text and
        // picture. Core is dropped first and is entry 0, which the tests that move a device rely
        // on.
        newTopology("lab");
        TTopologyForm* w = map("lab");
        if (!w)
            return nullptr;
        tree->treeView->setSelected(item("core"));
        dragTreeSelectionTo(w, {400, 400});
        tree->treeView->setSelected(item("printer"));
        dragTreeSelectionTo(w, {900, 400});
        w->showForm();
        plat::testing::processEvents(10);
        tool("LineToolButton");
        // Both ends lie 50 units inside the drop points of core (400,400) and printer (900,400),
        // so the line starts and ends on the devices and becomes a link between them.
        drag(w, {450, 450}, {950, 450});
        tool("RecBitBtn");
        drag(w, {200, 900}, {500, 1100});
        tool("ToolButton1");
        QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {1000, 1000}));
        {
            ScriptedResponder r;
            // The file answer is queued before the button is triggered, since the file dialog
            // opens during the trigger.
            r.answerFile(netmgrtest::WritePicture(pictures.path(), "switch.jpg", Qt::darkGreen));
            form->DrawToolForm->Buttons["ToolButton7"]->trigger();
        }
        // The picture just added is the last user item. The mime data is owned here and only lent
        // to dropOn.
        std::unique_ptr<QMimeData> mime(plat::dragData(form->UserObjectItems.back()));
        dropOn(w, mime.get(), {1400, 300});
        // Leaves the move tool active, so that later clicks and drags in the tests select and move
        // objects and do not draw new ones.
        tool("MoveBtn");
        return w;
    }

    // Source pictures lie apart from the installation's picture folder, so a .jpg found there by
    // the first test was put there by the program.
    orvtest::TempDir pictures;
};

} // namespace

// Compares the map in three ways, as object text, as viewport pixels and as stored bytes, because
// each can reveal a loss the others miss.
TEST_F(TopologyStorage, AMapIsStoredAndOpensAgainAsItWas)
{
    TTopologyForm* w = drawLab();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ShapeObjects.size(), 6u);
    setBackground(w, netmgrtest::WritePicture(pictures.path(), "floor.jpg", QColor(250, 240, 200)), ".jpg");
    // This zoom item is what puts 1.25 into the ViewScale column checked below.
    form->Item("N1251")->trigger();
    w->GridOn = true;
    w->TopologyDrawbox->SetGridVisible(true);
    w->TopologyDrawbox->SetColor(0xF0FFF0);
    // Selection marks would be part of the grabbed image. They are cleared here and again before
    // the second grab, so the two pictures can be equal.
    w->TopologyLayerModule->UnmarkAll();
    plat::testing::processEvents(20);
    const std::vector<std::string> before = objects(w);
    const int id = w->TopologyID;
    const QImage shownBefore = w->TopologyDrawbox->viewport()->grab().toImage();

    EXPECT_EQ(save(), std::vector<std::string>{});
    EXPECT_FALSE(form->HasUnsavedNodes());
    // The object list takes 8 bytes plus 80 for each object, here 8 + 80 * 6 = 488; the background
    // picture adds no record. The leading count of 1 shows that the other columns come from the
    // only row.
    EXPECT_EQ(Sqlite(database(), "select count(*), TopologyID, length(ObjectGroupInfo), ViewScale, Grid, "
                                 "BackgroundWidth, BackgroundHeight, BackgroundColor from TologyInfoTab"),
              "1 " + std::to_string(id) + " " + std::to_string(8 + 80 * 6) + " 1.25 1 1200 800 " +
                  std::to_string(0xF0FFF0));
    EXPECT_TRUE(plat::fileExists(picture(id, ".jpg")));
    EXPECT_FALSE(plat::fileExists(picture(id, ".bmp")));
    const std::string blobs =
        Sqlite(database(), "select hex(ImageObjectInfo), hex(ObjectGroupInfo) from TologyInfoTab");

    // The same run: closed without a question, opened again.
    {
        // No answer is registered, so a dialog that appeared during the close would be listed as
        // unexpected.
        ScriptedResponder r;
        w->closeForm();
        plat::testing::processEvents(20);
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
    }
    // "Topology View" opens only a topology just made.
    form->Item("TopologyView1")->trigger();
    EXPECT_EQ(map("lab"), nullptr);
    w = open("lab");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(objects(w), before);

    // A new start on the same installation.
    restart();
    std::vector<std::string> messages;
    w = open("lab", &messages);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(w->TopologyID, id);
    EXPECT_EQ(objects(w), before);
    // 1.25 is exact in binary, so plain equality works for the float.
    EXPECT_EQ(w->ViewScale, 1.25f);
    EXPECT_DOUBLE_EQ(w->TopologyDrawbox->GetScale(), 1.25);
    EXPECT_TRUE(form->Item("N1251")->isChecked());
    EXPECT_TRUE(w->GridOn);
    EXPECT_TRUE(w->TopologyDrawbox->GridVisible());
    EXPECT_TRUE(form->Item("Grid1")->isChecked());
    EXPECT_EQ(w->TopologyDrawbox->Color(), 0xF0FFF0);
    EXPECT_EQ(w->BackgroundFileExt, ".jpg");
    ASSERT_NE(w->BackgroundObject, nullptr);
    EXPECT_FALSE(w->BackgroundImage.isNull());
    // Opening must not count as editing, or closing an untouched map would raise the save
    // question.
    EXPECT_FALSE(w->HasUnsavedEdits());
    w->TopologyLayerModule->UnmarkAll();
    plat::testing::processEvents(20);
    const QImage shownAfter = w->TopologyDrawbox->viewport()->grab().toImage();
    EXPECT_EQ(shownAfter, shownBefore);
    ASSERT_TRUE(plat::testing::grabToPng(*form, plat::testing::outputDir() + "/maps_reopened.png"));

    // Saved again unchanged: the same bytes.
    EXPECT_EQ(save(), std::vector<std::string>{});
    // Equal bytes after loading and saving show that the round trip neither dropped nor added
    // anything, including fields that the object text leaves out.
    EXPECT_EQ(Sqlite(database(), "select hex(ImageObjectInfo), hex(ObjectGroupInfo) from TologyInfoTab"), blobs);
    // The topology node loaded at start names the stored map.
    EXPECT_EQ(views::TreeViewForm::NodeOf(item("lab"))->GetTopologyID(), id);
}

TEST_F(TopologyStorage, PicturesFollowTheMapsBackground)
{
    TTopologyForm* w = drawLab();
    ASSERT_NE(w, nullptr);
    const int id = w->TopologyID;
    // A stale picture of the other kind goes at the first save.
    ASSERT_TRUE(plat::makeDirs(TopologyPictureFolder(form->TopologyPath)));
    // No save has run yet, so the test makes the folder itself and plants the file under this
    // map's id.
    ASSERT_TRUE(plat::writeFileAtomic(picture(id, ".bmp"), "stale"));
    setBackground(w, netmgrtest::WritePicture(pictures.path(), "a.jpg", Qt::yellow), ".jpg");
    EXPECT_EQ(save(), std::vector<std::string>{});
    EXPECT_TRUE(plat::fileExists(picture(id, ".jpg")));
    EXPECT_FALSE(plat::fileExists(picture(id, ".bmp")));

    // A .bmp replacing the .jpg leaves only the .bmp, byte for byte as chosen.
    QImage bmp(16, 16, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    const std::string bmpPath = pictures.path() + "/b.bmp";
    ASSERT_TRUE(bmp.save(QString::fromStdString(bmpPath), "BMP"));
    setBackground(w, bmpPath, ".bmp");
    // Changing only the picture must already count as unsaved work.
    EXPECT_TRUE(form->HasUnsavedNodes());
    EXPECT_EQ(save(), std::vector<std::string>{});
    EXPECT_FALSE(plat::fileExists(picture(id, ".jpg")));
    std::string stored, chosen;
    ASSERT_TRUE(plat::readFile(picture(id, ".bmp"), stored));
    ASSERT_TRUE(plat::readFile(bmpPath, chosen));
    EXPECT_EQ(stored, chosen);

    // A picture that cannot be read: the map opens without it.
    ASSERT_TRUE(plat::writeFileAtomic(picture(id, ".bmp"), "no picture"));
    restart();
    std::vector<std::string> messages;
    w = open("lab", &messages);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"Can not open picture " + picture(id, ".bmp")});
    EXPECT_EQ(w->ShapeObjects.size(), 6u);
    // With the extension cleared the map counts as having no background, while its six shapes,
    // which are stored in the database row, are unaffected.
    EXPECT_TRUE(w->BackgroundFileExt.empty());

    // The picture folder cannot be made: the save fails and nothing changes.
    const std::string rows = Sqlite(database(), "select hex(ImageObjectInfo), hex(ObjectGroupInfo) from TologyInfoTab");
    const std::string folder = TopologyPictureFolder(form->TopologyPath);
    // A plain file under the folder's name makes creating the directory fail. The save needs the
    // folder even though this map has no background at this point.
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && touch '" + folder + "'").c_str()), 0);
    // The move gives the failing save something to store: had the row been written, its bytes
    // would differ from those read above.
    w->ShapeObjects[0]->GetMainObject()->MoveBy(40, 0);
    EXPECT_EQ(save(), std::vector<std::string>{"Cannot directory." + folder});
    EXPECT_EQ(Sqlite(database(), "select hex(ImageObjectInfo), hex(ObjectGroupInfo) from TologyInfoTab"), rows);
    EXPECT_TRUE(w->HasUnsavedEdits());
}

TEST_F(TopologyStorage, DamagedRowsOpenNoMapAndLoseNothingElse)
{
    TTopologyForm* w = drawLab();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(save(), std::vector<std::string>{});
    w->closeForm();
    plat::testing::processEvents(20);
    // Hex digits contain no space, so the single separator marks where the first blob ends and the
    // second begins.
    const std::string good = Sqlite(database(), "select hex(ImageObjectInfo), hex(ObjectGroupInfo) from TologyInfoTab");

    // One damaged value for one column, and a fragment the error must contain. An empty fragment
    // matches any text, so those cases check only the fixed start of the message.
    struct Case {
        const char* what;
        const char* column;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"short list", "ObjectGroupInfo", "X'0100'", "record list"},
        {"negative count", "ObjectGroupInfo", "X'FFFFFFFF00000000'", "negative"},
        {"count beyond the data", "ObjectGroupInfo", "X'0200000002000000'", ""},
        {"no drawing", "ImageObjectInfo", "X'00010203'", ""},
        {"text for a blob", "ObjectGroupInfo", "'text'", "ObjectGroupInfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value goes into the statement as written, so each case brings its own SQL quoting,
        // X'..' for a blob or '..' for text.
        inst.db.execute(std::string("update TologyInfoTab set ") + c.column + " = " + c.value);
        std::vector<std::string> messages;
        EXPECT_EQ(open("lab", &messages), nullptr);
        // This must hold before messages[0] is read below.
        ASSERT_EQ(messages.size(), 1u);
        // rfind with position 0 tests whether the text starts with the prefix.
        EXPECT_EQ(messages[0].rfind("The map of topology lab cannot be opened: ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        // Records left behind by a failed load could otherwise end up in the next map opened.
        EXPECT_EQ(form->ShapeRecordList.Count(), 0);
        // Puts both columns back from the sound copy, so each case starts with exactly one damaged
        // column and the last one leaves a row that opens.
        inst.db.execute("update TologyInfoTab set ImageObjectInfo = X'" + good.substr(0, good.find(' ')) +
                        "', ObjectGroupInfo = X'" + good.substr(good.find(' ') + 1) + "'");
    }
    // The rest of the network is as it was, and the map opens again once its row is sound.
    EXPECT_EQ(Sqlite(database(), "select count(*) from GeneralInfoTab"), "4");
    w = open("lab");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ShapeObjects.size(), 6u);
}

TEST_F(TopologyStorage, DeletedDevicesAndTopologiesLeaveMapsAndDatabase)
{
    TTopologyForm* w = drawLab();
    ASSERT_NE(w, nullptr);
    setBackground(w, netmgrtest::WritePicture(pictures.path(), "a.jpg", Qt::yellow), ".jpg");
    EXPECT_EQ(save(), std::vector<std::string>{});
    const int id = w->TopologyID;
    // Selects the node and runs the delete command with the dialog answered. The active pane is
    // not set here; callers choose it first, because the command behaves differently for the map
    // and the tree.
    auto deleteNode = [&](plat::TreeNode* n, bool yes) {
        ScriptedResponder r;
        r.onModal([yes](QWidget& box) { plat::testing::clickButton(box, yes ? "Yes" : "Cancel"); }, "DeleteDialogForm");
        tree->treeView->setSelected(n);
        form->DeleteSelection();
        plat::testing::processEvents(10);
        return r.messageTexts();
    };

    // Cancelled from the map: the tree goes back to the topology.
    tool("MoveBtn");
    // (450,450) lies on core, and clicking it on the map moves the tree selection to the core node
    // under "lab", not the one in its domain.
    QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {450, 450}));
    ASSERT_EQ(tree->treeView->selected(), item("core", 1));
    form->SetSelectionPane(TopologyPaneCode);
    deleteNode(item("core", 1), false);
    EXPECT_EQ(tree->treeView->selected(), item("lab"));
    EXPECT_EQ(w->ShapeObjects.size(), 6u);

    // Deleted under "lab": the device and its link leave the map; the save stores the map without
    // them and removes the relation row.
    click(item("core", 1));
    form->SetSelectionPane(TreePaneCode);
    deleteNode(item("core", 1), true);
    // Six objects less the device and its link leave four: printer, rectangle, text and picture.
    ASSERT_EQ(w->ShapeObjects.size(), 4u);
    EXPECT_FALSE(w->IsDeviceOnMap(1));
    for (const auto& s : w->ShapeObjects)
        EXPECT_NE(s->GetKind(), Link);
    EXPECT_EQ(save(), std::vector<std::string>{});
    // MapID and TopologyID are separate numbers: the first is the key in MapTab and
    // DeviceMapRelationTab, the second names the picture files. It is kept as text because the
    // node is gone when the last queries need it.
    const std::string labID = std::to_string(views::TreeViewForm::NodeOf(item("lab"))->GetMapID());
    // The remaining relation is the printer's.
    EXPECT_EQ(Sqlite(database(), "select count(*) from DeviceMapRelationTab where MapID=" + labID), "1");
    EXPECT_EQ(Sqlite(database(), "select length(ObjectGroupInfo) from TologyInfoTab"), std::to_string(8 + 80 * 4));

    // A topology loaded at start, deleted: its window closes, the save removes its rows and pictures.
    restart();
    w = open("lab");
    ASSERT_NE(w, nullptr);
    // With the .jpg from the earlier save, both kinds of picture now exist, so the final save has
    // to remove the two of them.
    ASSERT_TRUE(plat::writeFileAtomic(picture(id, ".bmp"), "old"));
    click(item("lab"));
    deleteNode(item("lab"), true);
    plat::testing::processEvents(20);
    EXPECT_EQ(map("lab"), nullptr);
    EXPECT_EQ(form->FindTopologyWindow(std::stoi(labID)), nullptr);
    EXPECT_EQ(save(), std::vector<std::string>{});
    EXPECT_EQ(Sqlite(database(), "select count(*) from TologyInfoTab"), "0");
    EXPECT_EQ(Sqlite(database(), "select count(*) from MapTab where MapID=" + labID), "0");
    EXPECT_FALSE(plat::fileExists(picture(id, ".jpg")));
    EXPECT_FALSE(plat::fileExists(picture(id, ".bmp")));
}

TEST_F(TopologyStorage, AChangedMapIsNeverClosedSilently)
{
    TTopologyForm* w = drawLab();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(save(), std::vector<std::string>{});
    // Core's stored position, kept as a copy to compare with after the map has been closed and
    // opened again.
    const plat::draw::DrawRect saved = w->ShapeObjects[0]->GetMainObject()->GetRect();
    // Closes the map and returns the question that was asked, or an empty string if none came. It
    // uses w by reference, so it acts on whichever map w points to after each reopening. The two
    // save dialogs matter only when the answer is Yes.
    auto closeAnswering = [&](const char* button) {
        ScriptedResponder r;
        std::string asked;
        r.onModal(
            [&](QWidget& box) {
                asked = LabelOf(box);
                plat::testing::clickButton(box, button);
            },
            "MsgYesNOForm");
        r.onModal([](QWidget&) {}, "SaveToDBForm");
        r.onModal([](QWidget& box) { plat::testing::clickButton(box, "Yes"); }, "MessageForm");
        w->closeForm();
        plat::testing::processEvents(20);
        return asked;
    };

    // Unchanged: no question.
    EXPECT_EQ(closeAnswering("No"), "");
    // Moved, then closed: No drops the move.
    w = open("lab");
    ASSERT_NE(w, nullptr);
    drag(w, {450, 450}, {450, 650});
    EXPECT_NE(w->ShapeObjects[0]->GetMainObject()->GetRect(), saved);
    EXPECT_EQ(closeAnswering("No"), "Save to databse");
    w = open("lab");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ShapeObjects[0]->GetMainObject()->GetRect(), saved);
    // Yes stores it.
    drag(w, {450, 450}, {450, 650});
    const plat::draw::DrawRect moved = w->ShapeObjects[0]->GetMainObject()->GetRect();
    EXPECT_EQ(closeAnswering("Yes"), "Save to databse");
    w = open("lab");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ShapeObjects[0]->GetMainObject()->GetRect(), moved);
    // Yes with a save that fails: the map stays open with its edit.
    const std::string folder = TopologyPictureFolder(form->TopologyPath);
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && touch '" + folder + "'").c_str()), 0);
    // Core was stored 200 units lower, so this drag has to start at y 650 to catch it.
    drag(w, {450, 650}, {450, 450});
    EXPECT_EQ(closeAnswering("Yes"), "Save to databse");
    // The same pointer shows that the window itself stayed open and was not replaced by a newly
    // loaded map.
    ASSERT_EQ(map("lab"), w);
    EXPECT_TRUE(w->HasUnsavedEdits());
    // Takes away the blocking file so that the next save can create the folder again.
    std::remove(folder.c_str());

    // The program's close asks with only a map changed.
    EXPECT_EQ(save(), std::vector<std::string>{});
    EXPECT_FALSE(form->HasUnsavedNodes());
    // Changes a pen width and moves nothing, so detecting unsaved work must cover drawing
    // attributes as well as positions.
    w->ShapeObjects[1]->GetMainObject()->Creator()->ModifyGenerator([](plat::draw::Generator& g) { g.penWidth = 3; });
    EXPECT_TRUE(form->HasUnsavedNodes());
    ScriptedResponder r;
    std::string asked;
    r.onModal(
        [&](QWidget& box) {
            asked = LabelOf(box);
            plat::testing::clickButton(box, "No");
        },
        "MsgYesNOForm");
    form->closeForm();
    plat::testing::processEvents(20);
    EXPECT_EQ(asked, "Save to databse");
}

TEST_F(TopologyStorage, DeviceLabelsAndTheDeviceMenu)
{
    TTopologyForm* w = drawLab();
    ASSERT_NE(w, nullptr);
    OrvantoShapeObject* core = deviceOn(w, 1);
    ASSERT_NE(core, nullptr);

    // Renamed in its properties dialog: the new name under the device, centred again.
    click(item("core"));
    {
        ScriptedResponder r;
        // The call returns with the dialog still open, so the dialog is looked up among the
        // visible top-level windows and filled in directly.
        form->ShowDeviceProperties();
        plat::testing::processEvents(10);
        TNewDeviceForm* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TNewDeviceForm*>(top); d && d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        dialog->DeviceNameEdit->setText("core-router");
        dialog->OK->click();
        plat::testing::processEvents(20);
    }
    EXPECT_EQ(core->GetLabel()->GetText(), "core-router");
    const auto m = core->GetMainObject()->GetRect();
    const auto l = core->GetLabel()->GetRect();
    // The label's middle must sit under the device's middle. For example, a device 100 wide at 400
    // and a label 60 wide give 400 + 50 - 30 = 420.
    EXPECT_EQ(l.Left, m.Left + m.Width() / 2 - l.Width() / 2);
    EXPECT_EQ(deviceOn(w, 2)->GetLabel()->GetText(), "printer");

    // The device menu on one marked device: Color, Send To Back, Bring To Front.
    auto rightClick = [&] {
        w->showForm();
        QTest::mouseClick(w->TopologyDrawbox->viewport(), Qt::LeftButton, {}, screen(w, {450, 450}));
        QTest::mousePress(w->TopologyDrawbox->viewport(), Qt::RightButton, {}, screen(w, {450, 450}));
        QTest::mouseRelease(w->TopologyDrawbox->viewport(), Qt::RightButton, {}, screen(w, {450, 450}));
        plat::testing::processEvents(10);
        form->DeviceMenu->hide();
    };
    // Core's position in the layer's list of objects; a larger number means nearer the front. It
    // reads w and core by reference, so it still works once both point into the reopened map.
    auto order = [&] {
        std::vector<TcdObject*> all;
        w->TopologyLayerModule->AllObjects([&](TcdObject* o) { all.push_back(o); });
        return std::find(all.begin(), all.end(), core->GetMainObject()) - all.begin();
    };
    rightClick();
    // The menu commands act on the marked objects, so core must be the only one for the printer
    // check below to mean anything.
    ASSERT_EQ(w->SelectedObjects, std::vector<TcdObject*>{core->GetMainObject()});
    {
        ScriptedResponder r;
        r.answerColor(0x0000FF);
        form->Item("Color1")->trigger();
    }
    EXPECT_EQ(core->GetMainObject()->Creator()->GetGenerator().penColor, 0x0000FF);
    core->UpdateData();
    EXPECT_EQ(core->GetData().Color, 0x0000FF);
    // The pen colour belongs to a creator, so this shows that the two devices do not share one.
    EXPECT_NE(deviceOn(w, 2)->GetMainObject()->Creator()->GetGenerator().penColor, 0x0000FF);
    form->Item("BringToFront1")->trigger();
    const auto front = order();
    form->Item("SendToBack1")->trigger();
    EXPECT_LT(order(), front);
    // The colour and the order are stored with the map.
    EXPECT_EQ(save(), std::vector<std::string>{});
    // Taken before the window closes, as the position the reopened map must reproduce.
    const auto back = order();
    w->closeForm();
    plat::testing::processEvents(20);
    w = open("lab");
    ASSERT_NE(w, nullptr);
    // The old pointer belonged to the closed map, so core has to be looked up again before it is
    // used.
    core = deviceOn(w, 1);
    EXPECT_EQ(core->GetData().Color, 0x0000FF);
    EXPECT_EQ(core->GetLabel()->GetText(), "core-router");
    EXPECT_EQ(order(), back);
}
