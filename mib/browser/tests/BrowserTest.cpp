// The MIB browser offscreen, on a fresh MIB database with IF-MIB and its imports compiled: the
// start from the network manager's command line and from the histories, the agent fields' typing
// rules, the single instance, the missing database, and the tree windows with their descriptions.
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ProgressShown.h>
#include <mib/appwindows/ui/RegistryControls.h>
#include <mib/browser/core/StartArguments.h>
#include <mib/browser/ui/BrowserMainForm.h>
#include <mib/browser/ui/BrowserStartUp.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/dbbuild/ui/FirstTimeRunning.h>
#include <mib/tree/FindDialog.h>
#include <mib/tree/TreeWindow.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

using appwindows::LoadComboHistory;
using appwindows::SaveComboHistory;
using appwindows::testing::Installation;
using maskell::TMainForm;
using mibtree::TForm_Find;
using mibtree::TMDIChild;
namespace pt = plat::testing;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string Text(QLineEdit* e)
{
    return plat::fromQ(e->text());
}

class Browser : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pt::ensureApplication();
        inst = new Installation;
        const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
        for (const char* m : {"IANAifType-MIB", "SNMPv2-MIB", "IF-MIB"})
            mibctest::StoreFiles(*inst->fresh, {corpus.at(m)}, corpus);
        ASSERT_EQ("IF-MIB\n", inst->q("SELECT Module_Name FROM MetaBase WHERE Module_Name = 'IF-MIB'"));
    }
    static void TearDownTestSuite()
    {
        delete inst;
        inst = nullptr;
    }
    void SetUp() override { responder = std::make_unique<pt::ScriptedResponder>(); }
    void TearDown() override
    {
        EXPECT_TRUE(responder->unexpected().empty()) << responder->unexpected().front();
        responder.reset();
    }

    static std::vector<std::string> Captions(TMainForm& w)
    {
        std::vector<std::string> out;
        for (int i = 0; i < w.Module_Panel->items().count(); ++i)
            out.push_back(w.Module_Panel->items().item(i)->caption());
        return out;
    }
    static plat::ListItem* Item(TMainForm& w, const std::string& caption)
    {
        return w.Module_Panel->findCaption(caption);
    }
    static TMDIChild* Open(TMainForm& w, const std::string& module)
    {
        w.Module_Panel->setSelected(Item(w, module));
        w.Module_PanelDblClick();
        for (TMDIChild* t : w.treeWindows())
            if (t->caption() == module)
                return t;
        return nullptr;
    }
    static plat::TreeNode* Node(TMDIChild& t, const std::string& text)
    {
        const auto hits = t.MibTree->findItems(plat::toQ(text), Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : t.MibTree->nodeOf(hits.front());
    }
    static std::string Click(TMDIChild& t, const std::string& text)
    {
        plat::TreeNode* n = Node(t, text);
        EXPECT_TRUE(n) << text;
        if (!n)
            return {};
        t.MibTree->setSelected(n);
        t.MibTreeClick();
        return plat::fromQ(t.property_memo->toPlainText());
    }

    static Installation* inst;
    std::unique_ptr<pt::ScriptedResponder> responder;
};
Installation* Browser::inst = nullptr;

TEST(BrowserStartRules, AddressArgumentsAndOctetChecks)
{
    using A = std::array<std::string, 4>;
    const std::vector<std::pair<std::string, A>> cases = {
        {"300.2.3.999", {"223", "2", "3", "255"}},
        {"", {"", "", "", ""}},
        {"10.1", {"10", "1", "0", "0"}},
        {"0.0.0.0", {"1", "0", "0", "0"}},
        {"1.2.3.4.5.6", {"1", "2", "3", "4"}},
        {"12345.1x.2.3", {"123", "0", "2", "3"}},
        {"a.b.c.d", {"", "", "", ""}},
        {"192.168.001.010", {"192", "168", "001", "010"}},
    };
    for (const auto& [text, parts] : cases)
        EXPECT_EQ(parts, maskell::SplitAgentAddress(text)) << text;

    const auto a = maskell::ReadStartArguments({"10.0.0.1", "pub", "priv", "/tmp/my", "list", "file.txt"});
    EXPECT_TRUE(a.commandLine);
    EXPECT_EQ("/tmp/my list file.txt", a.listFile);
    const auto b = maskell::ReadStartArguments({"10.0.0.1"});
    EXPECT_EQ("", b.readCommunity);
    EXPECT_EQ("", b.listFile);
    EXPECT_FALSE(maskell::ReadStartArguments({}).commandLine);

    using maskell::OctetCheck;
    EXPECT_EQ(OctetCheck::TooLong, maskell::CheckOctetText("1234", false));
    EXPECT_EQ(OctetCheck::Dot, maskell::CheckOctetText("12.", false));
    EXPECT_EQ(OctetCheck::NotDigit, maskell::CheckOctetText(".", false));
    EXPECT_EQ(OctetCheck::OutOfRange, maskell::CheckOctetText("0", true));
    EXPECT_EQ(OctetCheck::OutOfRange, maskell::CheckOctetText("224", true));
    EXPECT_EQ(OctetCheck::Accept, maskell::CheckOctetText("0", false));
    EXPECT_EQ(OctetCheck::OutOfRange, maskell::CheckOctetText("256", false));
    EXPECT_EQ(OctetCheck::Accept, maskell::CheckOctetText("", true));
}

TEST_F(Browser, CommandLineStartListsTheModules)
{
    orvtest::TempDir dir;
    plat::makeDirs(dir.file("my lists"));
    dir.write("my lists/the list.txt", "IF-MIB\nNO-SUCH-MIB\n");
    // The manager's command line splits the path at its blanks.
    TMainForm w({"300.2.3.999", "public", "private", dir.path() + "/my", "lists/the", "list.txt"});
    EXPECT_EQ("223", Text(w.Edit8));
    EXPECT_EQ("2", Text(w.Edit7));
    EXPECT_EQ("3", Text(w.Edit6));
    EXPECT_EQ("255", Text(w.Edit5));
    EXPECT_EQ("223.2.3.255", Text(w.Edit1));
    EXPECT_EQ("public", Text(w.Edit3));
    EXPECT_EQ("private", Text(w.Edit4));
    EXPECT_EQ((std::vector<std::string>{"IF-MIB", "NO-SUCH-MIB", "RFC1213-MIB"}), Captions(w));
    plat::ListItem* known = Item(w, "IF-MIB");
    EXPECT_EQ(0, known->imageIndex());
    EXPECT_EQ("1.3.6.1.2.1.31", known->subItem(0));
    EXPECT_TRUE(Contains(known->subItem(1), "SNMPv2-SMI")) << known->subItem(1);
    plat::ListItem* unknown = Item(w, "NO-SUCH-MIB");
    EXPECT_EQ(1, unknown->imageIndex());
    EXPECT_EQ(1, unknown->stateIndex());
    EXPECT_EQ("Unknown", unknown->subItem(0));
    EXPECT_EQ("Unknown", unknown->subItem(1));
    // An unknown module has no tree to open: the MIB compiler is offered instead.
    w.Module_Panel->setSelected(unknown);
    responder->answerMessage(plat::mrOk, " Your system does not install Corvane MIB Compiler!!");
    w.Module_PanelDblClick();
    EXPECT_EQ(0, w.TreeWindowCount());

    w.showForm();
    pt::processEvents(50);
    EXPECT_TRUE(pt::grabToPng(w, pt::outputDir() + "/maskell-main.png"));
}

TEST_F(Browser, OnlyAnAddressOrAMissingListFile)
{
    TMainForm w({"10.1"});
    EXPECT_EQ("10.1.0.0", Text(w.Edit1));
    EXPECT_EQ("", Text(w.Edit3));
    EXPECT_EQ("", Text(w.Edit4));
    EXPECT_EQ((std::vector<std::string>{"RFC1213-MIB"}), Captions(w));
}

TEST_F(Browser, HistoryStartAndTheParameterCheck)
{
    appwindows::WriteKeyValue("Agent_IP", "0", "192.168.7.9");
    appwindows::WriteKeyValue("Read Community String", "0", "rd");
    appwindows::WriteKeyValue("Write Community String", "0", "wr");
    TMainForm w({});
    EXPECT_EQ("192.168.7.9", Text(w.Edit1));
    EXPECT_EQ("9", Text(w.Edit5));
    EXPECT_EQ("rd", Text(w.Edit3));
    EXPECT_EQ("wr", Text(w.Edit4));
    // Every module of the database, each known.
    const auto captions = Captions(w);
    EXPECT_NE(captions.end(), std::find(captions.begin(), captions.end(), "IF-MIB"));
    EXPECT_NE(captions.end(), std::find(captions.begin(), captions.end(), "SNMPv2-MIB"));
    for (int i = 0; i < w.Module_Panel->items().count(); ++i)
        EXPECT_EQ(0, w.Module_Panel->items().item(i)->imageIndex());

    // A complete set is stored as the current history values.
    pt::typeText(w.Edit3, "other");
    EXPECT_TRUE(w.CheckBrowseParameters());
    EXPECT_EQ("other", appwindows::ReadKeyValue("Read Community String", "0"));
    // An empty field: the message, and the empty community comes back from the history.
    w.Edit4->clear();
    w.Edit6->clear();
    responder->answerMessage(plat::mrOk, "Mib browser parameter(s) should not be empty.");
    EXPECT_FALSE(w.CheckBrowseParameters());
    EXPECT_EQ("wr", Text(w.Edit4));
    EXPECT_EQ("", Text(w.Edit6));
    EXPECT_EQ("192.168..9", Text(w.Edit1));
}

TEST_F(Browser, OctetTyping)
{
    TMainForm w({"10.20.30.40", "public", "private"});
    w.showForm();
    w.Edit7->setFocus();
    pt::processEvents(10);
    // A fourth digit is refused and the three-digit text stays.
    pt::typeText(w.Edit7, "123");
    EXPECT_EQ("10.123.30.40", Text(w.Edit1));
    responder->answerMessage(plat::mrOk, "IP Address field length can't over 3");
    pt::typeText(w.Edit7, "1234");
    EXPECT_EQ("123", Text(w.Edit7));
    EXPECT_EQ("10.123.30.40", Text(w.Edit1));
    // The first octet: 1 to 223.
    responder->answerMessage(plat::mrOk, "Invalid ! IP Address must be in 1 ~ 223");
    pt::typeText(w.Edit8, "0");
    EXPECT_EQ("10", Text(w.Edit8));
    responder->answerMessage(plat::mrOk, "Invalid! IP Address must be in 0 ~ 255");
    pt::typeText(w.Edit6, "256");
    EXPECT_EQ("30", Text(w.Edit6));
    // A dot after digits moves on to the next octet and is left out.
    w.Edit6->setFocus();
    pt::processEvents(10);
    pt::typeText(w.Edit6, "7");
    pt::typeText(w.Edit6, "7.");
    EXPECT_EQ("7", Text(w.Edit6));
    pt::processEventsUntil([&] { return w.focusWidget() == w.Edit5; }, std::chrono::minutes(3));
    EXPECT_EQ(w.Edit5, w.focusWidget());
    // Letters are dropped silently.
    pt::typeText(w.Edit5, "4x");
    EXPECT_EQ("40", Text(w.Edit5));
    EXPECT_EQ("10.123.7.40", Text(w.Edit1));
}

TEST_F(Browser, TreeWindowsAndDescriptions)
{
    TMainForm w({});
    w.showForm();
    TMDIChild* t = Open(w, "IF-MIB");
    ASSERT_TRUE(t);
    EXPECT_EQ(1, w.TreeWindowCount());
    EXPECT_TRUE(w.Windows1->menuAction()->isEnabled());
    // The browser's pop-up has no OID Table, Get Walk or Print items.
    for (QAction* a : t->PopupMenu1->actions()) {
        const std::string c = plat::fromQ(a->text());
        EXPECT_TRUE(c != "Get Walk" && c != "&Print" && (c != "OID Table" || !a->isVisible())) << c;
        EXPECT_TRUE(a->shortcut().isEmpty()) << c;
    }

    std::string pane = Click(*t, "ifTable");
    EXPECT_TRUE(Contains(pane, "Base syntax\tSequence Of ifEntry")) << pane;
    EXPECT_TRUE(Contains(pane, "Sequence\t1:ifIndex")) << pane;
    EXPECT_TRUE(w.Info_SpeedButton->isEnabled());
    EXPECT_TRUE(w.InfoTable_SpeedButton->isEnabled());
    const bool open = Node(*t, "ifTable")->expanded();
    EXPECT_EQ(!open, w.SpeedButton9->isEnabled());
    EXPECT_EQ(open, w.SpeedButton10->isEnabled());

    pane = Click(*t, "ifEntry");
    EXPECT_TRUE(Contains(pane, "Index\t1.ifIndex")) << pane;
    EXPECT_TRUE(Contains(pane, "Parent node\tifTable")) << pane;

    pane = Click(*t, "ifCompliance3");
    EXPECT_TRUE(Contains(pane, "Module Compliance")) << pane;
    EXPECT_EQ(11, Count(pane, "Components:")) << pane;
    EXPECT_FALSE(Contains(pane, "Parent node")) << pane;
    EXPECT_FALSE(Contains(pane, "First child")) << pane;

    pane = Click(*t, "linkDown");
    EXPECT_TRUE(Contains(pane, "Notification Type")) << pane;
    EXPECT_TRUE(Contains(pane, "Objects:\t1. ifIndex")) << pane;
    EXPECT_TRUE(Contains(pane, "Description\tA linkDown trap")) << pane;

    // The node already described is not read again.
    t->property_memo->setPlainText("kept");
    t->MibTreeClick();
    EXPECT_EQ("kept", plat::fromQ(t->property_memo->toPlainText()));

    // A root writes "No information" and leaves Info and Table View as they were.
    Click(*t, "ifEntry");
    pane = Click(*t, "MIB Tree");
    EXPECT_EQ("No information\n", pane);
    EXPECT_TRUE(w.Info_SpeedButton->isEnabled());
    EXPECT_TRUE(w.InfoTable_SpeedButton->isEnabled());
    EXPECT_TRUE(w.Value_menu->isEnabled());

    // Expand and collapse the selected node with its descendants; the pane stays.
    Click(*t, "ifTable");
    t->property_memo->setPlainText("pane");
    plat::TreeNode* table = Node(*t, "ifTable");
    t->Expand1->trigger();
    EXPECT_TRUE(table->expanded());
    EXPECT_TRUE(Node(*t, "ifEntry")->expanded());
    EXPECT_EQ(table, t->MibTree->selected());
    EXPECT_FALSE(w.SpeedButton9->isEnabled());
    EXPECT_TRUE(w.SpeedButton10->isEnabled());
    w.SpeedButton10Click();
    EXPECT_FALSE(table->expanded());
    EXPECT_TRUE(w.SpeedButton9->isEnabled());
    EXPECT_EQ("pane", plat::fromQ(t->property_memo->toPlainText()));

    // Node properties: hidden in every tree window, and back.
    TMDIChild* second = Open(w, "SNMPv2-MIB");
    ASSERT_TRUE(second);
    EXPECT_EQ(2, w.TreeWindowCount());
    w.NodePropertiesClick();
    EXPECT_FALSE(t->NodeProperty1->isChecked());
    EXPECT_FALSE(second->property_memo->isVisibleTo(second));
    w.NodePropertiesClick();
    EXPECT_TRUE(t->property_memo->isVisibleTo(t));
    EXPECT_TRUE(Contains(Click(*second, "sysDescr"), "Object name\tsysDescr"));
    pt::processEvents(20);
    EXPECT_TRUE(pt::grabToPng(w, pt::outputDir() + "/maskell-tree.png"));

    // Opening a module whose window is open brings that window forward.
    w.MdiArea->setActiveSubWindow(second->mdiSubWindow());
    EXPECT_EQ(t, Open(w, "IF-MIB"));
    EXPECT_EQ(2, w.TreeWindowCount());
    EXPECT_EQ(t, w.activeTree());

    // Closing one of two: Info and Table View go off, the Window menu stays.
    t->closeForm();
    delete t;
    EXPECT_EQ(1, w.TreeWindowCount());
    EXPECT_FALSE(w.Info_SpeedButton->isEnabled());
    EXPECT_FALSE(w.Browsetable_menu->isEnabled());
    EXPECT_TRUE(w.Windows1->menuAction()->isEnabled());
    second->closeForm();
    delete second;
    EXPECT_EQ(0, w.TreeWindowCount());
    EXPECT_FALSE(w.Windows1->menuAction()->isEnabled());
    EXPECT_FALSE(w.SpeedButton9->isEnabled());
    EXPECT_FALSE(w.SpeedButton10->isEnabled());
}

// A tree window shows the progress window while its tree loads. Under a window manager (openbox on
// an X server of the test's own), once that is gone the keys go to the main window again: Alt+V
// opens its View menu. The progress window never takes the keyboard. Run in a child by
// MaskellOnADesktop.AfterATreeLoadsTheMainWindowTakesItsKeys.
TEST_F(Browser, AfterATreeLoadsTheMainWindowTakesItsKeys)
{
    if (!std::getenv("ORV_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "runs on the X server of MaskellOnADesktop.AfterATreeLoadsTheMainWindowTakesItsKeys";
    ASSERT_TRUE(pt::waitForWindowManager());
    TMainForm w({});
    w.showForm();
    ASSERT_TRUE(pt::waitForPlacement(w));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
    std::vector<std::string> keyboardWent;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &w,
                     [&](QWindow* to) { keyboardWent.push_back(to ? plat::fromQ(to->title()) : "nowhere"); });
    ASSERT_TRUE(Open(w, "IF-MIB"));
    ASSERT_TRUE(
        pt::processEventsUntil([&] { return !appwindows::testing::ProgressWindowShown(); }, std::chrono::minutes(3)));
    // The window manager's answers to the progress window's coming and going; the keyboard back at
    // the main window.
    pt::processEvents(1000);
    pt::processEventsUntil([&] { return QGuiApplication::focusWindow() == w.windowHandle(); }, std::chrono::minutes(2));
    for (const std::string& window : keyboardWent)
        EXPECT_EQ(window.rfind("Corvane MIB Browser", 0), 0u) << window;
    QWindow* focused = QGuiApplication::focusWindow();
    EXPECT_EQ(focused, w.windowHandle());
    QTest::keyClick(focused ? focused : w.windowHandle(), Qt::Key_V, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    EXPECT_TRUE(menu && menu->objectName() == "View1") << (menu ? plat::fromQ(menu->objectName()) : "no menu");
    if (menu)
        menu->close();
}

TEST(MaskellOnADesktop, AfterATreeLoadsTheMainWindowTakesItsKeys)
{
    if (std::getenv("ORV_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    pt::ensureApplication();
    const auto child = orvtest::runOnDesktop(pt::outputDir() + "/maskell-keys-xvfb.log", plat::programPath(),
                                             "Browser.AfterATreeLoadsTheMainWindowTakesItsKeys");
    EXPECT_EQ(0, child.exitCode) << child.out << child.err;
    EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
}

TEST_F(Browser, ModulesWithoutTreeAndTheFind)
{
    TMainForm w({});
    w.showForm();
    w.CreateMDIChild("SNMPv2-TC", 0);
    ASSERT_EQ(1, w.TreeWindowCount());
    TMDIChild* tc = w.activeTree();
    ASSERT_TRUE(tc);
    EXPECT_EQ("", Click(*tc, "No MIB tree node"));
    EXPECT_FALSE(w.Info_SpeedButton->isEnabled());

    TMDIChild* t = Open(w, "IF-MIB");
    ASSERT_TRUE(t);
    Click(*t, "ifIndex");
    w.SB_FindTextClick();
    TForm_Find& find = *w.Form_Find;
    EXPECT_TRUE(find.isVisible());
    find.ED_Find->setText("ifDescr");
    find.DirectionDown->setChecked(true);
    find.Search();
    EXPECT_EQ("ifDescr", t->selectedText());
    EXPECT_TRUE(Contains(plat::fromQ(t->property_memo->toPlainText()), "Object name\tifDescr"));
    // A miss going down keeps the dialog open; going up closes it.
    find.ED_Find->setText("qqq");
    responder->answerMessage(plat::mrOk, "Can't Find qqq !");
    find.Search();
    EXPECT_TRUE(find.isVisible());
    find.DirectionUp->setChecked(true);
    responder->answerMessage(plat::mrOk, "Can't Find qqq !");
    find.Search();
    pt::processEventsUntil([&] { return !find.isVisible(); }, std::chrono::minutes(3));
    EXPECT_FALSE(find.isVisible());
}

TEST_F(Browser, MissingDatabaseShowsTheFirstRunDialog)
{
    const std::string path = mibdb::databasePaths().databasePath;
    const std::string moved = path + ".away";
    ASSERT_EQ(0, std::rename(path.c_str(), moved.c_str()));
    responder->onModal([](QWidget& dialog) { static_cast<plat::Form&>(dialog).closeForm(); },
                       "mibdb::TFirstTimeRunning");
    responder->answerMessage(plat::mrOk, "System stops running because database " + path + " not found.");
    maskell::TStartUp s;
    s.splashMs = 0;
    EXPECT_EQ(std::optional<int>(1), s.Start({}));
    EXPECT_FALSE(s.MainForm);
    ASSERT_EQ(0, std::rename(moved.c_str(), path.c_str()));
}

// A per-user store that cannot be used: the installation's values still apply (the database is
// found, no first-run build), the program names the folder or file once in a box and works on;
// SIGTERM ends it cleanly. Nothing is made beside the program.
TEST(MaskellStart, UnusablePerUserStoreIsNamedOnceAndTheInstallationsValuesApply)
{
    pt::ensureApplication();
    using appwindows::testing::SpoiledStore;
    for (SpoiledStore how : {SpoiledStore::FolderOpenToOthers, SpoiledStore::Damaged}) {
        appwindows::testing::Installation inst;
        const std::string problem = appwindows::testing::SpoilUserStore(inst, how);
        SCOPED_TRACE(problem);
        const appwindows::testing::ProgramEnd end =
            appwindows::testing::RunUntilWindowThenTerminate(inst, MASKELL_PATH, maskell::kApplicationTitle);
        ::chmod(inst.tmp.file("user").c_str(), 0700);
        EXPECT_TRUE(end.windowShown) << end.err;
        EXPECT_EQ(end.status, 0) << end.err;
        EXPECT_EQ(appwindows::testing::Count(end.err, "message box answered with its default button: " + problem), 1u)
            << end.err;
        EXPECT_EQ(appwindows::testing::Count(end.err, "message box"), 1u) << end.err;
        EXPECT_FALSE(plat::fileExists(inst.tmp.file("root/bin/smidb.mdb")));
    }
}

// Damages the installation's MIB database: the header stays, pages in the middle of the file are
// overwritten.
void DamageDatabase(appwindows::testing::Installation& inst)
{
    const std::string path = inst.databasePath();
    inst.fresh->db.close();
    const auto size = std::filesystem::file_size(path);
    ASSERT_GT(size, 8192u);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f);
    f.seekp(static_cast<std::streamoff>(size / 2));
    const std::string junk(std::min<std::size_t>(size / 4, 8192), '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// A damaged MIB database is named with its path, and the program does not start on it.
TEST(MaskellStart, DamagedDatabaseIsNamedAndNotOpened)
{
    pt::ensureApplication();
    appwindows::testing::Installation inst;
    const std::string path = inst.databasePath();
    ASSERT_NO_FATAL_FAILURE(DamageDatabase(inst));
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const orvtest::RunResult r = orvtest::run({MASKELL_PATH}, std::chrono::minutes(3));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("message box answered with its default button: The MIB database " + path + " is damaged: "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(appwindows::testing::Count(r.err, "message box"), 1u) << r.err;
}

// A signal that asks the program to end while the box naming the damaged database is up (on an X
// server, where the box waits for its user) ends it with status 0, as each of them ends it anywhere
// else.
TEST(MaskellStart, AnEndSignalWhileTheDamagedDatabaseIsNamedEndsWithZero)
{
    if (!orvtest::XServer::available())
        GTEST_SKIP() << "Xvfb is not installed";
    pt::ensureApplication();
    appwindows::testing::Installation inst;
    ASSERT_NO_FATAL_FAILURE(DamageDatabase(inst));
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        orvtest::XServer x(inst.tmp.file("xvfb.log"));
        ASSERT_TRUE(x.ok()) << x.problem();
        const std::string log = inst.tmp.file("maskell.log");
        orvtest::Process maskell(
            {"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display(), "ASAN_OPTIONS=detect_leaks=0", MASKELL_PATH}, log);
        ASSERT_TRUE(x.waitForDialog(std::chrono::minutes(3))) << orvtest::fileText(log);
        const orvtest::SignalEnd end = maskell.endBySignal(signal, std::chrono::minutes(3));
        EXPECT_EQ(0, end.status) << orvtest::fileText(log);
    }
}

// The first instance, counting how often a second start raises it.
class CountingStartUp : public maskell::TStartUp {
public:
    void raise() override
    {
        ++raised;
        maskell::TStartUp::raise();
    }
    int raised = 0;
};

// Under a window manager (openbox on an X server of the test's own), the main window opens where
// its show puts it by the screen's width (its frame at 0,0 on a desktop's screen, at 114,126 on one
// 1024 wide), inside the screen: run in a child by MaskellWindow.UnderAWindowManager.
TEST(MaskellWindow, OpensWhereItsShowPutsIt)
{
    if (!std::getenv("ORV_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "runs on the X server of MaskellWindow.UnderAWindowManager";
    pt::ensureApplication();
    ASSERT_TRUE(pt::waitForWindowManager());
    Installation inst;
    TMainForm w({});
    w.showForm();
    ASSERT_TRUE(pt::waitForPlacement(w));
    EXPECT_EQ("", pt::placementFault(w));
    const bool narrow = QGuiApplication::primaryScreen()->geometry().width() == 1024;
    EXPECT_EQ(pt::frameOnScreen(w).topLeft(), narrow ? QPoint(114, 126) : QPoint(0, 0));
    w.closeForm();
}

TEST(MaskellWindow, UnderAWindowManager)
{
    if (std::getenv("ORV_WINDOW_MANAGER_PID"))
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    pt::ensureApplication();
    for (const orvtest::DesktopSize size : {orvtest::DesktopSize{1280, 1000}, orvtest::DesktopSize{1024, 768}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto child = orvtest::runOnDesktop(pt::outputDir() + "/maskell-window-xvfb.log", plat::programPath(),
                                                 "MaskellWindow.OpensWhereItsShowPutsIt", {}, size);
        EXPECT_EQ(0, child.exitCode) << child.out << child.err;
        EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
    }
}

TEST_F(Browser, ASecondStartRaisesTheFirst)
{
    plat::SingleInstance single(maskell::kApplicationTitle);
    ASSERT_TRUE(single.acquire());
    CountingStartUp first;
    first.splashMs = 0;
    ASSERT_FALSE(first.Start({"10.9.8.7", "public", "private"}));
    QProcess second;
    second.start(plat::toQ(std::string(MASKELL_PATH)), {"10.1.1.1", "a", "b"});
    // A program's start may take its time on a busy machine: the limits only catch a hang.
    ASSERT_TRUE(second.waitForStarted(180000));
    ASSERT_TRUE(pt::processEventsUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::minutes(3)))
        << "the second start did not end";
    EXPECT_EQ(0, second.exitCode());
    EXPECT_EQ(1, first.raised);
    EXPECT_EQ("10.9.8.7", Text(first.MainForm->Edit1));
}

} // namespace

TEST_F(Browser, HistoriesKeepNineValues)
{
    const std::string key = "Agent_IP";
    for (int i = 1; i <= 11; ++i)
        appwindows::WriteKeyValue(key, std::to_string(i), "");
    QComboBox combo;
    combo.setEditable(true);
    auto save = [&](const std::string& text) {
        combo.setEditText(plat::toQ(text));
        SaveComboHistory(&combo, key, appwindows::kBrowserHistory);
    };
    save("10.0.0.1");
    EXPECT_EQ("10.0.0.1", appwindows::ReadKeyValue(key, "0"));
    EXPECT_EQ("10.0.0.1", appwindows::ReadKeyValue(key, "1"));
    for (int i = 2; i <= 9; ++i)
        save("10.0.0." + std::to_string(i));
    // Full: a tenth text takes the place of "1", and so does every further one.
    save("10.0.0.10");
    EXPECT_EQ("10.0.0.10", appwindows::ReadKeyValue(key, "1"));
    EXPECT_EQ("", appwindows::ReadKeyValue(key, "10"));
    save("10.0.0.11");
    EXPECT_EQ("10.0.0.11", appwindows::ReadKeyValue(key, "1"));
    EXPECT_EQ("10.0.0.2", appwindows::ReadKeyValue(key, "2"));
    // Case counts; a stored text only becomes the current value.
    save("10.0.0.2");
    EXPECT_EQ("10.0.0.2", appwindows::ReadKeyValue(key, "0"));
    EXPECT_EQ("10.0.0.11", appwindows::ReadKeyValue(key, "1"));
    // Ten values stored by the MIB compiler: the new text goes to "11".
    appwindows::WriteKeyValue(key, "10", "10.0.0.99");
    save("10.0.0.12");
    EXPECT_EQ("10.0.0.12", appwindows::ReadKeyValue(key, "11"));
    LoadComboHistory(&combo, key, appwindows::kBrowserHistory);
    EXPECT_EQ(9, combo.count());
    EXPECT_EQ("10.0.0.12", plat::fromQ(combo.currentText()));
}
