// Editing the domain tree in the network manager's main window with the real panes, as a user
// does it: new devices and domains through their dialogs, copy, paste, delete, properties, the
// manager form, and the save in one step, read back from the database file by its own reader.
#include "TestInstallation.h"

#include <netmgr/app/Defaults.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/app/NodeDialogs.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetmgrSettings.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/ui/SmallDialogs.h>
#include <netmgr/views/ListViewForm.h>
#include <netmgr/views/TreeViewForm.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/TreeView.h>
#include <plat/db/Dataset.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace netmgr;
using plat::testing::ScriptedResponder;

namespace {

// Two companies with domains and one without; subnets 192.168.1.0 ("core") and 172.16.0.0
// ("printer"); Favorite domains A (holding "fav", a device only there) and B; a MIB database with
// IF-MIB, BRIDGE-MIB and RFC1213-MIB; one device module of Corvane.
struct Installation : netmgrtest::Installation {
    // The path serves the tests that go round the open `db`: rows() opens the file a second time,
    // and the read-only test changes its mode.
    std::string dbPath = root.path() + "/db/NodeInfoDB.mdb";
    // The slash at the end is needed, because file names such as "192.168.1.5.mbf" are appended
    // directly.
    std::string mibFiles = root.path() + "/mibfiles/";

    // The order matters. The company list is written before CCompanyInfo reads it, and devices 1
    // and 2 exist before RebuildMaps makes domains for them. Device 3 comes later, so it gets no
    // subnet or company domain and lies only in "A".
    Installation()
    {
        netmgrtest::SetPath("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
                            root.file("bin") + ";");
        // Each line holds an OID, a name and a number, parted by tabs. The number is the CompanyID
        // given to device(): 9 makes "core" a Corvane device and 7 makes "printer" an Alpha one.
        // No device has 11, so Gamma stays without a domain.
        root.write("conf/Resources/CompanyIDTab.ini",
                   "1.3.6.1.4.1.32473\tCorvane\t9\n1.3.6.1.4.1.9\tAlpha\t7\n1.3.6.1.4.1.11\tGamma\t11\n");
        WriteMissingDefaults(resources);
        device(1, "192.168.1.1", 9, 1, "core");
        device(2, "172.16.0.9", 7, 0, "printer");
        db.execute("insert into IPDeviceSysInfoTab (IP, ReadComm, WriteComm) values (3232235777, 'public', 'private')");
        int next = 0;
        CCompanyInfo companies(resources + "CompanyIDTab.ini");
        // The call leaves the first free MapID in `next`, which the domains added below count up
        // from. "Lab" and "Lab2" look up their parents by name, so the subnet domains have to
        // exist by then.
        RebuildMaps(db, companies, next);
        map(next, "A", FavoriteMapID, FavoriteMapType);
        map(next + 1, "B", FavoriteMapID, FavoriteMapType);
        map(next + 2, "Lab", mapID("192.168.1.0"), EthernetMapType);
        map(next + 3, "Lab2", mapID("172.16.0.0"), EthernetMapType);
        device(3, "192.168.7.7", 9, 1, "fav");
        db.execute("update GeneralInfoTab set ManagerID=5, IPX='ipx' where DeviceID=3");
        db.execute("insert into IPDeviceSysInfoTab (IP, sysDescr, Version, ReadComm, WriteComm) values "
                   "(3232237319, 'fav descr', 2, 'public', 'private')");
        db.execute("insert into DeviceMapRelationTab (MapID, DeviceID) values (:M, 3)", {{"M", next}});
        // The OID ends in 5 while the devices above end in 1. A device that shows 5 later can
        // therefore have got it only from choosing this module.
        db.execute("insert into DeviceUtilitiesMapTab (OID, DeviceRole, ICON, ModuleName, CompanyName) values "
                   "('1.3.6.1.4.1.32473.5', 'Switch', 'Switch', 'VSM7421G', 'Corvane')");
        // Every column of the manager has a value, because the manager form test accepts no empty
        // edit field. The brackets are needed around E-Mail, whose hyphen would otherwise be read
        // as a minus.
        db.execute("insert into ManagerInfoTab (ManagerID, WorkID, Name, OficceTEL, HomeTEL, [E-Mail], Address, Ext, "
                   "CompanyName, Comment, Role) values (3, 42, 'Ann', '555-1', '555-2', 'ann@example.org', "
                   "'Main St', '12', 'Corvane', 'on call', 'Leve2 User')");
        // The MIB database: its MetaBase lists the compiled modules.
        const std::string mibDir = root.path() + "/mib";
        plat::makeDirs(mibDir);
        plat::makeDirs(mibFiles);
        auto mib = plat::db::Database::create(mibDir + "/smidb.mdb");
        mib.createTable("MetaBase", {{"Module_Name", plat::db::FieldType::String, 80}});
        for (const char* m : {"RFC1213-MIB", "IF-MIB", "BRIDGE-MIB"})
            mib.execute("insert into MetaBase (Module_Name) values (:N)", {{"N", std::string(m)}});
        mib.close();
        netmgrtest::SetPath(kMibCompilerKey, mibDir, kExecutePathNoNameValue);
        netmgrtest::SetPath(kMibBrowserKey, root.file("bin"));
        netmgrtest::SetPath(kMibFileKey, mibFiles);
    }

    // The address has to be a valid one, since the result of ParseAddress is dereferenced
    // unchecked. No row in DeviceMapRelationTab is written here: a device reaches its domains
    // through RebuildMaps or an insert of its own.
    void device(int id, const char* ip, int company, int type, const char* alias)
    {
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                   "(:Id, :Ip, :C, :T, :A, '1.3.6.1.4.1.32473.1')",
                   {{"Id", id}, {"Ip", AddressToColumn(*ParseAddress(ip))}, {"C", company}, {"T", type}, {"A", alias}});
    }
    void map(int mapID, const char* name, int parent, int type)
    {
        db.execute("insert into MapTab (MapID, MapName, MapType, MapNumber, ParentID, MapRole, ManagerID) values "
                   "(:M, :N, :T, 0, :P, 0, 0)",
                   {{"M", mapID}, {"N", name}, {"T", type}, {"P", parent}});
    }
    // Reads the first row with that name, so it suits names that occur once, such as those of the
    // subnet domains.
    int mapID(const std::string& name)
    {
        plat::db::Query q(db);
        q.setSql("select MapID from MapTab where MapName=:N");
        q.paramByName("N").setAsString(name);
        q.open();
        return q.fieldByName("MapID").asInteger();
    }

    // Rows of a query as "a|b|c", read by a connection of its own.
    std::vector<std::string> rows(const std::string& sql)
    {
        // A second connection sees only what has been committed. That is why the tests read
        // through it: a save left half done in the window's own connection would not show up here.
        sqlite3* h = nullptr;
        std::vector<std::string> out;
        if (sqlite3_open_v2(dbPath.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << dbPath;
            // SQLite can hand out a handle even when opening fails, and it still has to be closed.
            // Closing a null handle does nothing.
            sqlite3_close(h);
            return out;
        }
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        // A statement that failed to prepare leaves `st` null, which skips the loop. The result is
        // then an empty list beside the failure already recorded.
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = sqlite3_column_text(st, c);
                // A NULL column becomes an empty text, so that the bars still mark the columns:
                // the values 5, NULL and 7 give "5||7".
                row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    }
    // The assertion leaves only this helper when it fails; the calling test is marked as failed
    // but goes on.
    void exec(const std::string& sql)
    {
        ASSERT_EQ(sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
};

// A box without that label gives an empty text, so the comparison in the test fails instead of a
// null pointer being followed.
std::string LabelOf(QWidget& box)
{
    auto* label = box.findChild<QLabel*>("Label1");
    return label ? label->text().toStdString() : std::string();
}

// Fields are found by their object name. When one is missing, the assertion ends this helper only,
// not the dialog script that called it.
void Type(QWidget& form, const char* edit, const std::string& text)
{
    auto* e = form.findChild<QLineEdit*>(edit);
    ASSERT_NE(e, nullptr) << edit;
    plat::testing::typeText(e, text);
}

// Owns the main window for one test and drives it through its menu actions. `discover` and `pane`
// are plain pointers to parts of that window, so they must not be used once `form` has been reset.
struct Window {
    std::unique_ptr<TmainForm> form;
    netmgrtest::RecordingDiscover* discover = nullptr;
    views::TreeViewForm* pane = nullptr;

    explicit Window(Installation& inst)
    {
        plat::testing::ensureApplication();
        ScriptedResponder r;
        // The waiting form opens while the window starts, so its answer has to be registered
        // before the form is made. The two checks on the responder below then prove that nothing
        // else was asked or reported.
        r.onModal([](QWidget&) {}, "FindWaitingForm");
        form = std::make_unique<TmainForm>(
            inst.db, netmgrtest::TestParts([this](netmgrtest::RecordingDiscover* engine) { discover = engine; }));
        form->resize(1000, 650);
        form->showForm();
        form->FormActivate();
        pane = dynamic_cast<views::TreeViewForm*>(form->TreeViewForm);
        EXPECT_NE(pane, nullptr);
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{});
        EXPECT_TRUE(form->Database1.connected());
    }
    ~Window()
    {
        // Dialogs left open are closed first, while the main window they work on still exists, and
        // the events let them finish. OnClose is cleared so that no close handler runs while the
        // form goes.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<plat::Form*>(w); f && f != form.get() && f->isVisible())
                f->closeForm();
        plat::testing::processEvents(10);
        form->OnClose = nullptr;
        form.reset();
    }
    plat::TreeView* tree() { return form->TreeViewForm->Tree(); }
    // The first node with that caption below `under` (anywhere when null).
    plat::TreeNode* node(const std::string& caption, plat::TreeNode* under = nullptr)
    {
        for (int i = 0; i < tree()->items().count(); ++i) {
            plat::TreeNode* n = tree()->items().item(i);
            if (n->text() != caption)
                continue;
            // Walks up from the parent, so a node never counts as lying below itself. With `under`
            // set to "A", a "B" elsewhere is passed over and the one at any depth below "A" is
            // returned.
            for (plat::TreeNode* p = n->parent(); under && p; p = p->parent())
                if (p == under)
                    return n;
            if (!under)
                return n;
        }
        return nullptr;
    }
    // The match can lie at any depth below the domain, not only directly under it. at("Ethernet",
    // "sw1") therefore also finds a device inside a subnet domain.
    plat::TreeNode* at(const std::string& domain, const std::string& caption) { return node(caption, node(domain)); }
    CNode* record(plat::TreeNode* n) { return n ? static_cast<CNode*>(n->data()) : nullptr; }
    // Lists direct children only, in the order the tree shows them, which lets the tests check the
    // sorting as well.
    std::vector<std::string> children(const std::string& domain)
    {
        std::vector<std::string> out;
        if (plat::TreeNode* d = node(domain))
            for (int i = 0; i < d->count(); ++i)
                out.push_back(d->item(i)->text());
        return out;
    }
    // A click on the node in the tree pane.
    void click(plat::TreeNode* n) { netmgrtest::ClickTreeNode(*form, n); }
    // QAction::trigger runs the handler before it returns, so the answers to modal boxes must be
    // scripted beforehand. A dialog that does not wait is still open after the call and can be
    // looked up then.
    void trigger(const char* item)
    {
        QAction* a = form->Item(item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    // Copy with the device or the domain menu, paste with the domain menu.
    void copy(plat::TreeNode* n)
    {
        click(n);
        // Devices and domains have separate menu items, and the record behind the node decides
        // which one is used. The node must therefore exist; a null one would be followed here.
        trigger(record(n)->IsDevice() ? "Copy2" : "Copy1");
    }
    void paste(plat::TreeNode* domain)
    {
        click(domain);
        trigger("Paste1");
    }
    void paste(const char* domain) { paste(node(domain)); }
    // Delete from the pop-up menu, the question answered "Yes"; `ticked` receives its check box.
    void remove(plat::TreeNode* n, bool* ticked = nullptr)
    {
        click(n);
        ScriptedResponder r;
        r.onModal(
            [ticked](QWidget& box) {
                if (ticked)
                    *ticked = box.findChild<QCheckBox*>("CheckBox1")->isChecked();
                plat::testing::clickButton(box, "Yes");
            },
            "DeleteDialogForm");
        trigger(record(n)->IsDevice() ? "Delete2" : "Delete1");
    }
    // "Save To Database" answered Yes; true when "Save Complete" was shown.
    bool save(std::vector<std::string>* messages = nullptr)
    {
        ScriptedResponder r;
        r.answerMessage(plat::mrYes, "Save To Database ");
        r.onModal([](QWidget&) {}, "SaveToDBForm");
        // Stays false when no MessageForm appears, so a save that ends in an error returns false.
        // The caller finds the reason in `messages`, after the question at index 0.
        bool complete = false;
        r.onModal(
            [&](QWidget& box) {
                complete = LabelOf(box) == "Save Complete";
                plat::testing::clickButton(box, "Yes");
            },
            "MessageForm");
        trigger("Save1");
        if (messages)
            *messages = r.messageTexts();
        return complete;
    }
};

// Answers the next "Confirm" box, keeping its text.
void ConfirmInto(ScriptedResponder& r, std::vector<std::string>& texts)
{
    // One call serves one box, so a test expecting three refusals calls this three times. `texts`
    // is kept by reference and has to live until the last box is answered.
    r.onModal(
        [&texts](QWidget& box) {
            texts.push_back(LabelOf(box));
            plat::testing::clickButton(box, "Yes");
        },
        "MessageForm");
}

// The check on the label makes sure the answer goes to the repolling question, because the
// question about saving on close uses the same MsgYesNOForm.
void AnswerRepoll(ScriptedResponder& r, const char* answer)
{
    r.onModal(
        [answer](QWidget& box) {
            EXPECT_EQ(LabelOf(box), "Repolling Now");
            plat::testing::clickButton(box, answer);
        },
        "MsgYesNOForm");
}

std::string ReadFile(const std::string& path)
{
    // The bytes come back unchanged, which matters for the "\r\n" compared with them. A file that
    // is missing or cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(NetmgrEditing, NewDeviceInASubnetDomainIsPlacedAndSavedWithItsModuleList)
{
    Installation inst;
    // Held by pointer so that the window can be destroyed and a second one opened on the same
    // database.
    auto w = std::make_unique<Window>(inst);
    w->click(w->node("192.168.1.0"));
    std::vector<std::string> confirms;
    ScriptedResponder r;
    r.onModal(
        [&](QWidget& dialog) {
            Type(dialog, "DeviceNameEdit", "sw1");
            Type(dialog, "IpEdit", "192.168.2.5");
            Type(dialog, "ReadEdit", "public");
            Type(dialog, "WriteEdit", "private");
            plat::testing::clickButton(dialog, "OK");
            Type(dialog, "IpEdit", "192.168.1.5");
            // This opens ChangeModuleTypeForm on top of the dialog and returns when that form
            // closes. Its script is registered further down, which is early enough because nothing
            // runs before the action is triggered.
            plat::testing::clickButton(dialog, "Type");
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                if (box->text() == "IF-MIB")
                    box->setChecked(true);
            // MetaBase lists three modules and one of them gets no box, which leaves IF-MIB and
            // BRIDGE-MIB.
            EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 2u) << "RFC1213-MIB gets no box";
            ASSERT_TRUE(plat::testing::grabToPng(dialog, plat::testing::outputDir() + "/new-device-dialog.png"));
            plat::testing::clickButton(dialog, "OK");
        },
        "NewDeviceForm");
    ConfirmInto(r, confirms);
    r.onModal(
        [](QWidget& w) {
            auto& chooser = dynamic_cast<TChangeModuleTypeForm&>(w);
            plat::ListItem* corvane = chooser.CompanyNameLV->findCaption("Corvane");
            ASSERT_NE(corvane, nullptr);
            // Selecting a row in code is not a click, so the click handler is called by hand. The
            // company's handler has to run first: it fills the module list that the next steps
            // read.
            chooser.CompanyNameLV->setSelected(corvane);
            chooser.CompanyNameLVClick();
            ASSERT_EQ(chooser.DeviceModuleLV->items().count(), 1);
            chooser.DeviceModuleLV->setSelected(chooser.DeviceModuleLV->items().item(0));
            chooser.DeviceModuleLVClick();
            plat::testing::clickButton(w, "OK");
        },
        "ChangeModuleTypeForm");
    // "No" places the device in the tree at once. After "Yes" the engine would get the address and
    // the tree would not show the device yet.
    AnswerRepoll(r, "No");
    w->trigger("AddDevice1");
    EXPECT_EQ(confirms, std::vector<std::string>{"IP does not belong to this domain"});
    EXPECT_EQ(r.unexpected(), std::vector<std::string>{});

    plat::TreeNode* placed = w->at("192.168.1.0", "sw1");
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(w->at("Corvane", "sw1"), nullptr) << "its company domain holds it too";
    EXPECT_EQ(w->record(placed)->GetDeviceType(), 1);
    EXPECT_EQ(w->record(placed)->GetModuleName(), "VSM7421G");
    EXPECT_EQ(w->record(placed)->GetSysObjectID(), "1.3.6.1.4.1.32473.5");
    // The file is named after the address and holds the ticked modules, one to a line, each closed
    // by a carriage return and a line feed.
    EXPECT_EQ(ReadFile(inst.mibFiles + "192.168.1.5.mbf"), "IF-MIB\r\n");

    EXPECT_TRUE(w->save());
    EXPECT_EQ(inst.rows("select IP, DeviceType, AliasName from GeneralInfoTab where AliasName='sw1'"),
              std::vector<std::string>{"3232235781.0|1|sw1"});
    EXPECT_EQ(inst.rows("select ReadComm, ModuleName from IPDeviceSysInfoTab where IP=3232235781"),
              std::vector<std::string>{"public|VSM7421G"});
    EXPECT_EQ(inst.rows("select count(*) from DeviceMapRelationTab r join GeneralInfoTab g on r.DeviceID=g.DeviceID "
                        "where g.AliasName='sw1'"),
              std::vector<std::string>{"2"});

    // Started again, the window shows the device where it was saved.
    w.reset();
    w = std::make_unique<Window>(inst);
    EXPECT_NE(w->at("192.168.1.0", "sw1"), nullptr);
    EXPECT_NE(w->at("Corvane", "sw1"), nullptr);
    EXPECT_EQ(w->record(w->at("192.168.1.0", "sw1"))->GetModuleName(), "VSM7421G");
    EXPECT_EQ(w->record(w->at("192.168.1.0", "sw1"))->GetCompanyName(), "Corvane");
}

TEST(NetmgrEditing, AddressesOfNewDevicesUnderEthernet)
{
    Installation inst;
    Window w(inst);
    w.click(w.node("Ethernet"));
    // Read before the dialog opens, since making a domain uses this number up. The check further
    // down compares the new subnet domain with it.
    const int nextMapID = w.form->Selection().NextMapID;
    std::vector<std::string> confirms;
    // One address for each way to fail: a first number below 1, one above 223, a missing part, an
    // empty part, letters, and text after a complete address.
    const std::vector<std::string> refused = {"0.1.2.3", "224.0.0.1", "1.2.3", "1..2.3", "a.b.c.d", "10.0.0.1 x"};
    ScriptedResponder r;
    r.onModal(
        [&](QWidget& dialog) {
            Type(dialog, "DeviceNameEdit", "n1");
            Type(dialog, "ReadEdit", "public");
            Type(dialog, "WriteEdit", "private");
            for (const std::string& address : refused) {
                Type(dialog, "IpEdit", address);
                plat::testing::clickButton(dialog, "OK");
            }
            Type(dialog, "IpEdit", "10.1.2.3");
            plat::testing::clickButton(dialog, "OK");
        },
        "NewDeviceForm");
    // The dialog shows one box for each refused address, so as many answers are queued as there
    // are addresses.
    for (std::size_t i = 0; i < refused.size(); ++i)
        ConfirmInto(r, confirms);
    AnswerRepoll(r, "No");
    w.trigger("AddDevice2");
    EXPECT_EQ(confirms, std::vector<std::string>(refused.size(), "IP Address From 1.0.0.0 To 223.255.255.255"));
    EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
    // No node directly under "Ethernet"; a subnet domain made for it, and the company "General".
    EXPECT_EQ(w.at("Ethernet", "n1")->parent()->text(), "10.0.0.0");
    EXPECT_EQ(w.record(w.node("10.0.0.0"))->GetMapID(), nextMapID);
    EXPECT_EQ(w.record(w.node("10.0.0.0"))->GetChangeState(), NodeNew);
    EXPECT_NE(w.at("General", "n1"), nullptr);
    EXPECT_EQ(w.record(w.at("10.0.0.0", "n1"))->GetImageIndex(), NotSnmpDeviceIcon);

    // The same address written otherwise clashes; a valid one polled at once goes to the engine.
    confirms.clear();
    ScriptedResponder r2;
    r2.onModal(
        [&](QWidget& dialog) {
            Type(dialog, "DeviceNameEdit", "n2");
            Type(dialog, "ReadEdit", "public");
            Type(dialog, "WriteEdit", "private");
            // "03" is the same number as "3", so this is the address of n1 again. Comparing
            // addresses as text would let the duplicate through.
            Type(dialog, "IpEdit", "10.1.2.03");
            plat::testing::clickButton(dialog, "OK");
            Type(dialog, "IpEdit", "223.255.255.254");
            plat::testing::clickButton(dialog, "OK");
        },
        "NewDeviceForm");
    ConfirmInto(r2, confirms);
    AnswerRepoll(r2, "Yes");
    w.trigger("AddDevice2");
    EXPECT_EQ(confirms, std::vector<std::string>{"The IP has existed in some domain"});
    // The list covers the whole life of the window. The device answered with "No" before has left
    // no PollDevice in it, and only the accepted address is polled.
    EXPECT_EQ(w.discover->Calls, (std::vector<std::string>{"CollectTopDomains", "PollDevice 223.255.255.254"}));
    EXPECT_EQ(w.node("n2"), nullptr) << "the engine places a polled device";

    // The tool button's dialog does not wait and is freed when it closes; a MIB database without
    // MetaBase gives no module boxes and says why in the message pane.
    w.form->Database1 = plat::db::Database::create(inst.root.file("empty.mdb"));
    w.trigger("ToolButtonAddDevice");
    // A QPointer turns null by itself when its widget is destroyed. This is how the last check can
    // tell a freed dialog from one that is only hidden.
    QPointer<TNewDeviceForm> dialog;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TNewDeviceForm*>(top); d && d->isVisible())
            dialog = d;
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->ModuleBoxes.empty());
    EXPECT_NE(w.form->msgList->item(0)->text().toStdString().find("MetaBase"), std::string::npos);
    plat::testing::clickButton(*dialog, "Cancel");
    // Gives a deletion left to the event loop the chance to happen before the check.
    plat::testing::processEvents(20);
    EXPECT_FALSE(dialog);
}

TEST(NetmgrEditing, NewSubDomainNamesAndCompanies)
{
    Installation inst;
    Window w(inst);
    w.click(w.node("Ethernet"));
    const int nextMapID = w.form->Selection().NextMapID;
    std::vector<std::string> confirms;
    ScriptedResponder r;
    r.onModal(
        [&](QWidget& dialog) {
            // The first three are refused in turn: a host address, a name with three parts, and
            // one with a leading zero. The fourth is accepted and closes the dialog, hence three
            // boxes for four names.
            for (const char* name : {"10.0.0.1", "10.0.0", "010.0.0.0", "10.0.0.0"}) {
                Type(dialog, "DoamainNameEdit", name);
                plat::testing::clickButton(dialog, "Ok");
            }
        },
        "NewDomainForm");
    for (int i = 0; i < 3; ++i)
        ConfirmInto(r, confirms);
    w.trigger("AddSubDomain1");
    EXPECT_EQ(confirms, std::vector<std::string>(3, "Domain name illegal- 10.0.0.0 for Example"));
    CNode* made = w.record(w.at("Ethernet", "10.0.0.0"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetMapID(), nextMapID);
    EXPECT_EQ(w.form->Selection().NextMapID, nextMapID + 1);
    EXPECT_EQ(made->GetChangeState(), NodeNew);
    EXPECT_FALSE(w.record(w.node("Ethernet"))->GetInUse()) << "the in-use mark goes with the dialog";

    // Below "CompanyGroup" only companies without a domain are offered.
    w.click(w.node("CompanyGroup"));
    std::vector<std::string> offered;
    ScriptedResponder r2;
    r2.onModal(
        [&](QWidget& dialog) {
            auto* combo = dialog.findChild<QComboBox*>("ComNameCB");
            for (int i = 0; i < combo->count(); ++i)
                offered.push_back(combo->itemText(i).toStdString());
            ASSERT_TRUE(plat::testing::grabToPng(dialog, plat::testing::outputDir() + "/new-domain-dialog.png"));
            plat::testing::clickButton(dialog, "Ok");
        },
        "NewDomainForm");
    w.trigger("ToolButtonAddDomain");
    // Corvane and Alpha got their domains from the devices of the installation, which leaves the
    // company without a device.
    EXPECT_EQ(offered, std::vector<std::string>{"Gamma"});
    EXPECT_NE(w.at("CompanyGroup", "Gamma"), nullptr);

    EXPECT_TRUE(w.save());
    // Ids are handed out in order from nextMapID, so sorting by MapID gives the order in which the
    // domains were made. The last column shows the parents: 2 for "Ethernet" and 3 for
    // "CompanyGroup".
    EXPECT_EQ(inst.rows("select MapName, MapType, ParentID from MapTab where MapID >= " + std::to_string(nextMapID) +
                        " order by MapID"),
              (std::vector<std::string>{"10.0.0.0|1|2", "Gamma|2|3"}));
}

TEST(NetmgrEditing, PasteAndDeleteCases)
{
    Installation inst;
    Window w(inst);
    // One case: the actions and the messages they must show. The steps run on the same window and
    // build on each other, so moving or removing one changes what the later ones find.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> messages;
    };
    const std::vector<Step> steps = {
        {"a device into Favorite domains, then again",
         [&] {
             w.copy(w.at("192.168.1.0", "core"));
             w.paste("A");
             w.paste("B");
             w.paste("A");
         },
         {"The device core had been in this domain already."}},
        {"a device into a domain below another subnet",
         [&] {
             w.copy(w.at("192.168.1.0", "core"));
             w.paste("Lab2");
         },
         {"Illegal Paste"}},
        {"a device into a domain below its own subnet",
         [&] {
             w.copy(w.at("192.168.1.0", "core"));
             w.paste("Lab");
         },
         {}},
        {"two rows, one already there: nothing added",
         [&] {
             // By now "A" holds core and fav, while "B" holds core. Copying both rows into "B"
             // clashes on core, and fav must not arrive either, so a paste takes all of its rows
             // or none.
             w.click(w.node("A"));
             views::ListViewForm& list = *w.pane->Host().ListView;
             list.listView->items().item(0)->setSelected(true);
             list.listView->items().item(1)->setSelected(true);
             // The rows were selected in code, so the pane learns of the selection only through
             // this call. Without it, Copy1 would not be working on the two rows.
             list.listViewClick();
             w.trigger("Copy1");
             w.paste("B");
         },
         {"The device core had been in this domain already."}},
        {"a domain into another, twice",
         [&] {
             w.copy(w.node("B"));
             w.paste("A");
             w.paste("A");
         },
         {"The domain B had been in this domain already."}},
        {"a domain into a domain below it",
         [&] {
             w.copy(w.node("A"));
             // Clicks the copy of "B" that the step before put inside "A", found through its
             // parent because another "B" lies directly under "Favorite".
             w.click(w.at("A", "B"));
             w.trigger("Paste1");
         },
         {"The source domain the same with destination domain"}},
        {"a copied then deleted device",
         [&] {
             w.copy(w.at("B", "core"));
             // The clipboard refers to the record, not to a copy of its data. Once the node is
             // deleted, the paste has to notice that and refuse.
             w.remove(w.at("B", "core"));
             w.paste("Lab2");
         },
         {"Paste error. There are source objects have been deleted."}},
    };
    for (const Step& step : steps) {
        ScriptedResponder r;
        // Two answers are ready although no step expects more than one message. A surplus message
        // is then answered too and shows up as a difference in the list.
        r.answerMessage(plat::mrOk).answerMessage(plat::mrOk);
        step.act();
        EXPECT_EQ(r.messageTexts(), step.messages) << step.what;
    }
    EXPECT_EQ(w.children("A"), (std::vector<std::string>{"B", "core", "fav"}));
    EXPECT_EQ(w.children("Lab"), std::vector<std::string>{"core"});
    // Empty for two reasons: core was deleted in the last step, and fav was never added by the
    // refused paste of two rows.
    EXPECT_EQ(w.children("B"), std::vector<std::string>{});
    EXPECT_TRUE(w.form->ClipboardNodes.empty()) << "a refused paste empties the clipboard";

    // A device deleted from a Favorite domain (check box ticked) leaves its other copies.
    w.remove(w.at("A", "core"));
    EXPECT_NE(w.at("192.168.1.0", "core"), nullptr);
    // Deleted from its subnet domain: every copy outside the topologies goes.
    w.remove(w.at("192.168.1.0", "core"));
    EXPECT_EQ(w.node("core"), nullptr);
    // "Favorite" loses its members but stays; every record waits in the deleted list.
    w.remove(w.node("Favorite"));
    EXPECT_EQ(w.children("Favorite"), std::vector<std::string>{});
    for (const auto& gone : w.form->DeletedNodes)
        EXPECT_EQ(gone->GetChangeState(), NodeDeleted);
    // A node in use is refused.
    w.click(w.at("172.16.0.0", "printer"));
    // Opens a window that does not wait and keeps the node in use while it is open. The deletion
    // is then triggered directly, because remove() would script a question that must not come.
    w.trigger("BasicInformation1");
    {
        ScriptedResponder r;
        w.trigger("Delete2");
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{"Node printer is still in use."});
    }

    EXPECT_TRUE(w.save());
    EXPECT_EQ(inst.rows("select count(*) from GeneralInfoTab where AliasName='core'"), std::vector<std::string>{"0"});
    // The condition on MapID leaves out the fixed domains, "Favorite" among them, which stays.
    // What must be gone are "A" and "B", deleted along with its contents.
    EXPECT_EQ(inst.rows("select MapName from MapTab where MapID > 5 and MapType = 3"), std::vector<std::string>{});
    EXPECT_TRUE(w.form->DeletedNodes.empty());
}

TEST(NetmgrEditing, CopyDeleteSaveThenPastePastesNothing)
{
    Installation inst;
    Window w(inst);
    // The clipboard points at a record that the deletion moves to the deleted list and the save
    // then destroys. An entry left behind would point at freed memory, so the later paste has to
    // find an empty clipboard and do nothing.
    w.copy(w.at("172.16.0.0", "printer"));
    w.remove(w.at("172.16.0.0", "printer"));
    EXPECT_TRUE(w.save());
    EXPECT_TRUE(w.form->ClipboardNodes.empty()) << "the save freed what the clipboard held";
    w.paste("A");
    EXPECT_EQ(w.children("A"), std::vector<std::string>{"fav"});
}

TEST(NetmgrEditing, DeviceMovedBetweenFavoriteDomainsKeepsWhatTheSaveDoesNotWrite)
{
    Installation inst;
    Window w(inst);
    // Pasted before it is deleted, so the device is in a domain the whole time. The save then has
    // to change one relation and leave the device itself alone.
    w.copy(w.at("A", "fav"));
    w.paste("B");
    bool ticked = false;
    w.remove(w.at("A", "fav"), &ticked);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(w.save());
    EXPECT_EQ(inst.rows("select MapName from MapTab m join DeviceMapRelationTab r on m.MapID=r.MapID where "
                        "r.DeviceID=3"),
              std::vector<std::string>{"B"});
    // The installation wrote these values by SQL. A save that deleted the device's row and
    // inserted it again without these columns would lose them.
    EXPECT_EQ(inst.rows("select ManagerID, IPX from GeneralInfoTab where DeviceID=3"),
              std::vector<std::string>{"5|ipx"});
    EXPECT_EQ(inst.rows("select sysDescr, Version from IPDeviceSysInfoTab where IP=3232237319"),
              std::vector<std::string>{"fav descr|2"});
}

TEST(NetmgrEditing, PropertiesReachEveryCopyOfTheDevice)
{
    Installation inst;
    Window w(inst);
    // With the paste there are three copies: in the subnet domain, the company domain and "A". The
    // change is made through the last one and has to reach the others.
    w.copy(w.at("192.168.1.0", "core"));
    w.paste("A");
    w.click(w.at("A", "core"));
    w.trigger("AddModify1");
    TNewDeviceForm* dialog = nullptr;
    // The properties dialog does not wait, so it is still open after the trigger and is found
    // among the top-level windows.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TNewDeviceForm*>(top); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption(), "Device Properties Form");
    EXPECT_FALSE(dialog->IpEdit->isVisible());
    std::vector<std::string> confirms;
    {
        // A refused OK changes nothing.
        ScriptedResponder r;
        ConfirmInto(r, confirms);
        Type(*dialog, "DeviceNameEdit", "core-2");
        // The new name is fine and only the empty community is wrong. The name in the tree must
        // stay "core" all the same, so the dialog checks every field before it stores one.
        Type(*dialog, "ReadEdit", "");
        plat::testing::clickButton(*dialog, "OK");
        EXPECT_EQ(w.record(w.at("A", "core"))->GetAliasName(), "core");
    }
    ScriptedResponder r;
    AnswerRepoll(r, "No");
    Type(*dialog, "ReadEdit", "secret");
    plat::testing::clickButton(*dialog, "OK");
    EXPECT_EQ(confirms, std::vector<std::string>{"You must Input Read Community String"});
    const plat::ListItems& rows = w.pane->Host().ListView->listView->items();
    for (int i = 0; i < rows.count(); ++i)
        EXPECT_NE(rows.item(i)->imageIndex(), DisconnectIcon) << rows.item(i)->caption();
    for (const char* domain : {"192.168.1.0", "Corvane", "A"}) {
        CNode* copy = w.record(w.at(domain, "core-2"));
        ASSERT_NE(copy, nullptr) << domain;
        EXPECT_EQ(copy->GetReadComm(), "secret");
        // The copies take over the properties but not the place: each still names its own domain
        // as its parent.
        EXPECT_EQ(copy->GetParentMapID(), w.record(w.node(domain))->GetMapID());
        EXPECT_FALSE(copy->GetInUse());
    }
    EXPECT_TRUE(w.save());
    EXPECT_EQ(inst.rows("select AliasName from GeneralInfoTab where DeviceID=1"), std::vector<std::string>{"core-2"});
    EXPECT_EQ(inst.rows("select ReadComm from IPDeviceSysInfoTab where IP=3232235777"),
              std::vector<std::string>{"secret"});
}

TEST(NetmgrEditing, FailedSaveLeavesDatabaseAndPendingChanges)
{
    Installation inst;
    Window w(inst);
    // Two changes are left pending: printer gains a relation to "A" and fav loses its only one.
    // After a failed save neither may show in the file, and both have to be saved later.
    w.copy(w.at("172.16.0.0", "printer"));
    w.paste("A");
    w.remove(w.at("A", "fav"));
    const auto before = inst.rows("select MapID, DeviceID from DeviceMapRelationTab order by MapID, DeviceID");
    // The trigger stops the first relation the save tries to insert. Whatever the save did before
    // that has to be rolled back, which the comparison with `before` shows.
    inst.exec("create trigger refuse before insert on DeviceMapRelationTab begin select raise(abort, 'refused'); end");
    std::vector<std::string> messages;
    EXPECT_FALSE(w.save(&messages));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("refused"), std::string::npos) << messages[1];
    EXPECT_EQ(inst.rows("select MapID, DeviceID from DeviceMapRelationTab order by MapID, DeviceID"), before);
    // The deleted record is kept after the failure; otherwise the next save would not know that
    // fav has to go.
    EXPECT_EQ(w.form->DeletedNodes.size(), 1u);
    {
        ScriptedResponder r;
        std::string asked;
        r.onModal(
            [&](QWidget& box) {
                asked = LabelOf(box);
                plat::testing::clickButton(box, "No");
            },
            "MsgYesNOForm");
        // Unsaved changes make the window ask when it closes. "No" lets it close without saving,
        // but the form and its pending changes live on, so it can be shown again and used for the
        // second save.
        EXPECT_TRUE(w.form->closeForm());
        EXPECT_EQ(asked, "Save to databse");
        w.form->showForm();
    }
    inst.exec("drop trigger refuse");
    EXPECT_TRUE(w.save());
    EXPECT_EQ(inst.rows("select count(*) from DeviceMapRelationTab where DeviceID=3"), std::vector<std::string>{"0"});
    // The subnet domain, the company domain and "A".
    EXPECT_EQ(inst.rows("select count(*) from DeviceMapRelationTab where DeviceID=2"), std::vector<std::string>{"3"});
}

namespace {

// The calling thread obeys file permissions, as a user who is not root does, for as long as the
// object lives (the database work of the window runs on this thread).
class FilePermissionsApply {
public:
    FilePermissionsApply()
    {
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        applied_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FilePermissionsApply() { ::syscall(SYS_capset, &header_, saved_); }
    // False when the system refused the change. The test has to check this, since root would
    // otherwise write to the read-only file regardless.
    bool applied() const { return applied_; }

private:
    // Version 3 of the interface passes 64 capabilities as two 32-bit structures, hence the arrays
    // of two. A pid of 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool applied_ = false;
};

} // namespace

// A network database file that is read-only when the program opens it refuses the save, with its
// cause; once the file can be written again, the changes kept are saved.
TEST(NetmgrEditing, SaveRefusedByAReadOnlyFileSucceedsOnceItIsWritable)
{
    Installation inst;
    // Closed before the mode changes, because a connection opened for writing would keep that
    // right. The file is opened again only once it is read-only and the permissions apply.
    inst.db.close();
    ASSERT_EQ(::chmod(inst.dbPath.c_str(), 0444), 0);
    // Declared after `inst` and before the window, so the window is destroyed while the
    // permissions still apply, and the capabilities are back before the installation is cleaned
    // up.
    FilePermissionsApply permissions;
    ASSERT_TRUE(permissions.applied());
    inst.db = OpenNetworkDatabase(inst.dbPath);
    Window w(inst);
    w.copy(w.at("172.16.0.0", "printer"));
    w.paste("A");
    std::vector<std::string> messages;
    EXPECT_FALSE(w.save(&messages));
    ASSERT_EQ(messages.size(), 2u);
    // The file is named with the cause the system gives, its permission.
    EXPECT_NE(messages[1].find("the permission of " + inst.dbPath + " does not allow it"), std::string::npos)
        << messages[1];
    ASSERT_EQ(::chmod(inst.dbPath.c_str(), 0644), 0);
    // The same window saves now, without the test opening the database again. The window's side
    // has to get from the read-only state to a writable one by itself.
    EXPECT_TRUE(w.save(&messages)) << ::testing::PrintToString(messages);
    // In its subnet domain, its company domain and now "A".
    EXPECT_EQ(inst.rows("select count(*) from DeviceMapRelationTab where DeviceID=2"), std::vector<std::string>{"3"});
}

TEST(NetmgrEditing, ManagerFormShowsTheManagerAndGivesTheNodeAnother)
{
    Installation inst;
    Window w(inst);
    CNode* core = w.record(w.at("192.168.1.0", "core"));
    // Set on the record in memory, so the form looks up manager 3, the one the installation
    // describes in full.
    core->SetManagerID(3);
    w.click(w.at("192.168.1.0", "core"));
    ScriptedResponder r;
    r.answerMessage(plat::mrOk, "not a valid integer value");
    r.onModal(
        [&](QWidget& form) {
            for (QLineEdit* edit : form.findChildren<QLineEdit*>())
                EXPECT_FALSE(edit->text().isEmpty()) << edit->objectName().toStdString();
            EXPECT_EQ(form.findChild<QComboBox*>("DBRoleComboBox")->currentText().toStdString(), "Leve2 User");
            // The first Apply fails on the text and leaves the form open, which lets the script
            // correct the number and apply again.
            Type(form, "ManagerIDEdit", "x");
            plat::testing::clickButton(form, "Apply");
            Type(form, "ManagerIDEdit", "7");
            plat::testing::clickButton(form, "Apply");
        },
        "ManagerInformationForm");
    w.trigger("ManagerInfo2");
    EXPECT_EQ(r.messageTexts(), std::vector<std::string>{"'x' is not a valid integer value"});
    EXPECT_EQ(core->GetManagerID(), 7);
    EXPECT_EQ(core->GetChangeState(), NodeChanged);
    {
        ScriptedResponder unknown;
        unknown.onModal([](QWidget& form) { plat::testing::clickButton(form, "Cancel"); }, "ManagerInformationForm");
        // Domains of the installation are inserted with ManagerID 0, and no manager has that
        // number. The form reports this but still opens, so it has to be cancelled.
        w.click(w.node("A"));
        w.trigger("ManagerInfo1");
        EXPECT_EQ(unknown.messageTexts(), std::vector<std::string>{"NotFoundManager"});
    }
    EXPECT_TRUE(w.save());
    EXPECT_EQ(inst.rows("select ManagerID from GeneralInfoTab where DeviceID=1"), std::vector<std::string>{"7"});
}

TEST(NetmgrEditing, SubnetNamesAndTheModuleOrder)
{
    const std::pair<const char*, bool> names[] = {
        {"10.0.0.0", true},        {"172.16.0.0", true}, {"192.168.1.0", true}, {"230.1.2.3", true},
        {"255.255.255.255", true}, {"10.1.0.0", false},  {"172.16.1.0", false}, {"192.168.1.1", false},
        {"010.0.0.0", false},      {"0.0.0.0", false},   {"10.0.0", false},     {"lab", false},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(IsNetworkAddress(name), valid) << name;

    // Every click on a column header sorts descending; there is no ascending order.
    plat::testing::ensureApplication();
    plat::ListView list;
    for (const char* m : {"b-module", "A-module", "c-module"}) {
        plat::ListItem* item = list.items().add();
        item->setCaption(m);
        item->addSubItem(std::string("1.3.6.1.4.1.") + m[0]);
    }
    auto captions = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < list.items().count(); ++i)
            out.push_back(list.items().item(i)->caption());
        return out;
    };
    // The second pass is the point of the test: a sort that changed direction with each click
    // would return the list in ascending order.
    for (int click = 0; click < 2; ++click) {
        list.customSort([](const plat::ListItem* a, const plat::ListItem* b) { return CompareModuleItems(a, b, 0); });
        EXPECT_EQ(captions(), (std::vector<std::string>{"c-module", "b-module", "A-module"}));
    }
}

// Names and descriptions as long as devices hold them (255 characters): the values take the room
// the window gives them, widening the window widens them, and a value cut there is read whole in
// its tip.
TEST(NetmgrEditing, DeviceBasicInformationShowsLongValuesInTheRoomOfItsWindow)
{
    Installation inst;
    // Adds numbered words until the text has at least 255 characters, then cuts it to exactly 255.
    // The 28 characters of the description's head become 34 with " word0", and so on. The numbers
    // keep the text from repeating, so a wrongly cut value cannot look right.
    const auto long255 = [](const std::string& head) {
        std::string text = head;
        for (int i = 0; text.size() < 255; ++i)
            text += " word" + std::to_string(i);
        return text.substr(0, 255);
    };
    const std::string name = long255("core-switch-of-building-two"), descr = long255("Linux core 5.15.0-91-generic"),
                      location = long255("Building 2, Floor 3"), contact = long255("Network Operations Centre");
    // Written before the window is made, so that the window reads the long values when it loads
    // the devices.
    inst.db.execute("update IPDeviceSysInfoTab set sysName=:N, sysDescr=:D, sysLocation=:L, sysContact=:C "
                    "where IP=3232235777",
                    {{"N", name}, {"D", descr}, {"L", location}, {"C", contact}});
    Window w(inst);
    w.click(w.at("192.168.1.0", "core"));
    w.trigger("BasicInformation1");
    TDeviceBasicInformationForm* info = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TDeviceBasicInformationForm*>(top); f && f->isVisible())
            info = f;
    ASSERT_NE(info, nullptr);
    plat::ListView* list = info->ListView1;
    QTreeView* report = list->reportView();
    const int room = report->viewport()->width();
    EXPECT_EQ(room, list->columnWidth(0) + list->columnWidth(1)) << "the values take the room left";
    // The cast is needed: QTreeView redeclares sizeHintForColumn as protected, while it is public
    // in QAbstractItemView. The virtual call still reaches the tree view's version.
    EXPECT_GE(list->columnWidth(0), static_cast<QAbstractItemView*>(report)->sizeHintForColumn(0));
    EXPECT_TRUE(plat::testing::grabToPng(*info, plat::testing::outputDir() + "/netmgr-device-basic-information.png"));

    // Wider window, wider values.
    const int before = list->columnWidth(1);
    info->resize(info->width() + 300, info->height() + 60);
    plat::testing::processEvents(20);
    // All 300 pixels go to the column of values; the column of names keeps its width.
    EXPECT_EQ(before + 300, list->columnWidth(1));
    EXPECT_TRUE(
        plat::testing::grabToPng(*info, plat::testing::outputDir() + "/netmgr-device-basic-information-wider.png"));

    // A cut value shows whole in its tip, one that fits shows none.
    const auto tipOf = [&](int row) {
        // The tip of the row before has to be gone first, or its text would be read for this row.
        // Qt may hide a tip with a delay, so the wait runs until it is really invisible, for two
        // seconds at most.
        QToolTip::hideText();
        plat::testing::processEventsUntil([] { return !QToolTip::isVisible(); }, std::chrono::seconds(2));
        const QRect cell = report->visualRect(report->model()->index(row, 1));
        // The event Qt sends when the mouse rests on a cell, given to the viewport directly so
        // that no real pointer is needed. It carries the position both within the viewport and on
        // the screen.
        QHelpEvent help(QEvent::ToolTip, cell.center(), report->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(report->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    EXPECT_EQ(descr, tipOf(3));
    EXPECT_EQ(contact, tipOf(5));
    // The short address in row 0 is the counter-check: without it, a view that showed a tip for
    // every cell would pass too.
    EXPECT_EQ("", tipOf(0)) << "192.168.1.1 fits";
    info->closeForm();
}
