// The MIB browser's add-table-entry dialog, its main window commands and its source viewer,
// offscreen, on a fresh MIB database (SNMPv2-MIB, IF-MIB, SNMP-NOTIFICATION-MIB and a small test
// module of index forms), against Net-SNMP's snmpd inside the test's private network namespace.
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/ui/SnmpForms.h>
#include <mib/browser/core/AddTableRows.h>
#include <mib/browser/ui/AddTableForm.h>
#include <mib/browser/ui/BrowserMainForm.h>
#include <mib/browser/ui/SourceViewer.h>
#include <mib/compiler/tests/StoreFixture.h>
#include <mib/dbbuild/DatabasePaths.h>
#include <mib/tree/TreeWindow.h>
#include <plat/Events.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/Registry.h>
#include <plat/Settings.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>

#include <sys/stat.h>

using namespace snmpquery;

namespace {

using appwindows::TAbout_Form;
using appwindows::TSet_SNMP_Params;
using appwindows::testing::Installation;
using maskell::TAddTable;
using maskell::TMainForm;
using mibtree::TMDIChild;
namespace pt = plat::testing;

const std::string kTestMib = std::string(ORV_SOURCE_DIR) + "/mib/browser/tests/data/MASKELL-TEST-MIB";

class Commands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pt::ensureApplication();
        inst = new Installation;
        const auto corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
        for (const char* m : {"IANAifType-MIB", "SNMPv2-MIB", "IF-MIB", "SNMP-NOTIFICATION-MIB"})
            mibctest::StoreFiles(*inst->fresh, {corpus.at(m)}, corpus);
        mibctest::StoreFiles(*inst->fresh, {kTestMib}, corpus);
        ASSERT_EQ("1\n", inst->q("SELECT count(*) FROM MetaBase WHERE Module_Name = 'MASKELL-TEST-MIB'"));
        // An entry stored without INDEX clause (the compiler refuses to write one).
        inst->q("UPDATE [MASKELL-TEST-MIB] SET Index_Clause = '' WHERE Label = 'mtPlainEntry'");
        agent = new orvtest::Snmpd;
        ASSERT_TRUE(orvtest::waitFor([] { return orvtest::udpPortBound(161); }, std::chrono::seconds(60)));
    }
    static void TearDownTestSuite()
    {
        delete agent;
        agent = nullptr;
        delete inst;
        inst = nullptr;
    }
    void SetUp() override
    {
        responder = std::make_unique<pt::ScriptedResponder>();
        w = std::make_unique<TMainForm>(std::vector<std::string>{});
        const char* octets[] = {"127", "0", "0", "1"};
        QLineEdit* edits[] = {w->Edit8, w->Edit7, w->Edit6, w->Edit5};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(octets[i]);
        w->Edit3->setText("public");
        w->Edit4->setText("private");
    }
    void TearDown() override
    {
        w.reset();
        EXPECT_TRUE(responder->unexpected().empty()) << responder->unexpected().front();
        responder.reset();
    }

    TMDIChild* Open(const std::string& module)
    {
        w->Module_Panel->setSelected(w->Module_Panel->findCaption(module));
        w->Module_PanelDblClick();
        for (TMDIChild* t : w->treeWindows())
            if (t->caption() == module)
                return t;
        return nullptr;
    }
    static void Select(TMDIChild& t, const std::string& text)
    {
        const auto hits = t.MibTree->findItems(plat::toQ(text), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(hits.isEmpty()) << text;
        t.MibTree->setSelected(t.MibTree->nodeOf(hits.front()));
        t.MibTreeClick();
    }
    // Opens the dialog through the tree's pop-up on `node` and runs `use` inside it.
    void WithDialog(const std::string& module, const std::string& node, std::function<void(TAddTable&)> use)
    {
        TMDIChild* t = Open(module);
        ASSERT_TRUE(t) << module;
        Select(*t, node);
        ASSERT_TRUE(t->AddTable_Menu);
        ASSERT_TRUE(t->AddTable_Menu->isEnabled()) << node;
        responder->onModal(
            [use](QWidget& modal) {
                auto& d = dynamic_cast<TAddTable&>(modal);
                use(d);
                d.closeForm();
            },
            "TAddTable");
        t->AddTable_Menu->trigger();
        EXPECT_EQ(0, responder->pending());
    }
    static QLineEdit* EditOf(TAddTable& d, int tag)
    {
        for (const TAddTable::InputField& f : d.fields())
            if (f.tag == tag)
                return f.edit;
        return nullptr;
    }
    static QComboBox* ComboOf(TAddTable& d, int tag)
    {
        for (const TAddTable::InputField& f : d.fields())
            if (f.tag == tag)
                return f.combo;
        return nullptr;
    }
    static const TAddTable::InputField* FieldNamed(TAddTable& d, const std::string& caption)
    {
        for (const TAddTable::InputField& f : d.fields())
            if (plat::fromQ(f.label->text()) == caption)
                return &f;
        return nullptr;
    }
    // Presses Add and waits for the answer's box (which the responder has been told to expect). The
    // limit only catches a hang.
    void PressAdd(TAddTable& d, size_t boxesBefore, int ms = 180000)
    {
        d.AddButton->click();
        EXPECT_TRUE(pt::processEventsUntil([&] { return responder->messages().size() > boxesBefore; },
                                           std::chrono::milliseconds(ms)));
    }
    // The stored copy of a module's source.
    static std::string StoredSource(const std::string& module)
    {
        std::string name = inst->q("SELECT Source_Path FROM MetaBase WHERE Module_Name = '" + module + "'");
        return inst->sourceFolder() + name.substr(0, name.find('\n'));
    }
    std::string LastBox() const
    {
        return responder->messages().empty() ? std::string() : responder->messages().back().text;
    }

    static Installation* inst;
    static orvtest::Snmpd* agent;
    std::unique_ptr<pt::ScriptedResponder> responder;
    std::unique_ptr<TMainForm> w;
};
Installation* Commands::inst = nullptr;
orvtest::Snmpd* Commands::agent = nullptr;

std::string Walk(const std::string& oid)
{
    return orvtest::snmpTool("snmpwalk", {"-v1", "-c", "public", "-On", "127.0.0.1", oid}).out;
}

// The typed index fields and the instance suffix they give, per table.
TEST_F(Commands, InstanceSuffixes)
{
    struct Case {
        const char* module;
        const char* table;
        std::function<void(TAddTable&)> type;
        const char* suffix;  // "" when nothing may be sent
        const char* message; // the box of a refused press
    };
    auto edit = [](int tag, const char* text) { return [tag, text](TAddTable& d) { EditOf(d, tag)->setText(text); }; };
    auto choose = [](int tag, const char* text) {
        return [tag, text](TAddTable& d) { ComboOf(d, tag)->setCurrentText(text); };
    };
    const Case cases[] = {
        {"SNMPv2-MIB", "sysORTable", edit(0, "7"), ".7", nullptr},
        {"MASKELL-TEST-MIB", "mtNameTable", edit(0, "ab"), ".2.97.98", nullptr},
        {"MASKELL-TEST-MIB", "mtStationTable", edit(0, "001A2B3C4D5E"), ".0.26.43.60.77.94", nullptr},
        {"MASKELL-TEST-MIB", "mtStationTable", edit(0, "001A2B3C4D5"), "",
         "mtStationAddress Contains illegal character or has wrong length"},
        {"MASKELL-TEST-MIB", "mtStationTable", edit(0, "001A2B3C4D5G"), "",
         "mtStationAddress Contains illegal character or has wrong length"},
        {"MASKELL-TEST-MIB", "mtKindTable", choose(0, "large(2)"), ".2", nullptr},
        {"MASKELL-TEST-MIB", "mtKindTable", choose(0, "12"), ".12", nullptr},
        {"MASKELL-TEST-MIB", "mtKindTable", choose(0, "x"), "", "x contains illegal character!"},
        {"MASKELL-TEST-MIB", "mtKindEntry", choose(0, "small(1)"), ".1", nullptr},
        {"MASKELL-TEST-MIB", "mtPlainTable", edit(maskell::kIntegerIndexTag, "5"), ".5", nullptr},
        // An enabled index field left empty would create the row at a wrong instance.
        {"MASKELL-TEST-MIB", "mtNameTable", edit(0, ""), "", "Unexpected Error in Add_TableEntry"},
        {"SNMP-NOTIFICATION-MIB", "snmpNotifyFilterProfileTable", edit(maskell::kIndexNameTag, ""), "",
         "Unexpected Error in Add_TableEntry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.suffix);
        WithDialog(c.module, c.table, [&](TAddTable& d) {
            c.type(d);
            const size_t before = responder->messages().size();
            if (*c.suffix) {
                responder->answerMessage(plat::mrOk); // the agent's answer, whatever it is
                PressAdd(d, before);
                EXPECT_EQ(c.suffix, d.InstanceSuffix());
                const auto& rows = d.RowTable();
                for (size_t r = 0; r + 1 < rows.size(); ++r)
                    EXPECT_EQ(d.model().rows[r].oid + c.suffix, rows[r].oid);
            } else {
                responder->answerMessage(plat::mrOk, c.message);
                d.AddButton->click();
                pt::processEvents(300);
                EXPECT_EQ(before + 1, responder->messages().size()) << "nothing is sent, no answer comes";
                EXPECT_EQ("", d.InstanceSuffix());
            }
        });
    }
}

TEST_F(Commands, FieldsAtTheirPlaces)
{
    // An entry without INDEX: one "Index (INTEGER)" field, the columns below it.
    WithDialog("MASKELL-TEST-MIB", "mtPlainTable", [](TAddTable& d) {
        ASSERT_EQ(3u, d.fields().size());
        const TAddTable::InputField& index = d.fields()[0];
        EXPECT_EQ("Index (INTEGER)", plat::fromQ(index.label->text()));
        EXPECT_EQ(maskell::kIntegerIndexTag, index.tag);
        EXPECT_EQ(10, index.label->y());
        EXPECT_EQ(10, index.edit->y());
        EXPECT_EQ("Syntax:Integer", plat::fromQ(index.edit->toolTip()));
        EXPECT_EQ(35, FieldNamed(d, "mtPlainValue")->label->y());
        EXPECT_EQ(60, FieldNamed(d, "mtPlainNote")->label->y());
        // Read-only and beyond the index count: disabled.
        EXPECT_FALSE(FieldNamed(d, "mtPlainNote")->edit->isEnabled());
        EXPECT_EQ(35 + 25 * 2, d.AddButton->y());
        EXPECT_EQ(514 / 2 - 75 / 2, d.AddButton->x());
    });
    // An entry indexed by its own column: no index field, an enumerated column as a choice box.
    WithDialog("MASKELL-TEST-MIB", "mtKindTable", [](TAddTable& d) {
        ASSERT_EQ(3u, d.fields().size());
        EXPECT_EQ(10, d.fields()[0].label->y());
        QComboBox* kind = ComboOf(d, 0);
        ASSERT_TRUE(kind);
        EXPECT_TRUE(kind->isEnabled()); // not-accessible, but an index column
        EXPECT_EQ(2, kind->count());
        EXPECT_EQ("small(1)", plat::fromQ(kind->itemText(0)));
        EXPECT_EQ("SYNTAX:Integer", plat::fromQ(kind->toolTip()));
        EXPECT_TRUE(ComboOf(d, 1)->isEnabled());
        EXPECT_FALSE(EditOf(d, 2)->isEnabled());
        EXPECT_EQ("SYNTAX:Octet String", plat::fromQ(EditOf(d, 2)->toolTip()));
        EXPECT_EQ(35 + 25 * 3, d.AddButton->y());
        EXPECT_TRUE(d.AddButton->isEnabled());
    });
    // A table and its entry give the same rows; an index of another table gets a red field on top.
    for (const char* node : {"snmpNotifyFilterProfileTable", "snmpNotifyFilterProfileEntry"})
        WithDialog("SNMP-NOTIFICATION-MIB", node, [](TAddTable& d) {
            ASSERT_EQ(4u, d.fields().size());
            EXPECT_EQ("snmpTargetParamsName", plat::fromQ(d.fields()[0].label->text()));
            EXPECT_EQ(maskell::kIndexNameTag, d.fields()[0].tag);
            EXPECT_EQ(35, FieldNamed(d, "snmpNotifyFilterProfileName")->label->y());
            EXPECT_EQ("SYNTAX:Binary String", plat::fromQ(EditOf(d, 0)->toolTip()));
            EXPECT_EQ(6, ComboOf(d, 2)->count());
        });
    // A column of an entry opens the dialog too; a scalar has no Add.
    TMDIChild* t = Open("SNMPv2-MIB");
    ASSERT_TRUE(t);
    Select(*t, "sysDescr");
    EXPECT_FALSE(t->AddTable_Menu->isEnabled());
}

// Stored rows the reading stops at: what was read stays shown, Add stays disabled.
TEST_F(Commands, ReadingStops)
{
    const char* kind = "UPDATE [MASKELL-TEST-MIB] SET ";
    const struct {
        std::string change, undo, message;
        size_t rows;
    } cases[] = {
        {"Access = 1 WHERE Label = 'mtKindLevel'", "Access = 3 WHERE Label = 'mtKindLevel'",
         " This OID is access for notify ", 2},
        {"Sequence_Clause = 'low()' || char(10) || 'high(2)' WHERE Label = 'mtKindLevel'",
         "Sequence_Clause = 'low(1)' || char(10) || 'high(2)' WHERE Label = 'mtKindLevel'",
         "字串轉整數時發生錯誤,Browse_Result", 0},
        {"Sequence_Clause = 'low(1x)' || char(10) || 'high(2)' WHERE Label = 'mtKindLevel'",
         "Sequence_Clause = 'low(1)' || char(10) || 'high(2)' WHERE Label = 'mtKindLevel'",
         " OID Expression Error in named number", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        inst->q(kind + c.change);
        responder->answerMessage(plat::mrOk, c.message);
        WithDialog("MASKELL-TEST-MIB", "mtKindTable", [&c](TAddTable& d) {
            EXPECT_EQ(c.rows, d.model().rows.size());
            EXPECT_FALSE(d.AddButton->isEnabled());
        });
        inst->q(kind + c.undo);
    }
}

TEST_F(Commands, AddCreatesARowTheAgentShows)
{
    WithDialog("SNMP-NOTIFICATION-MIB", "snmpNotifyFilterProfileTable", [this](TAddTable& d) {
        EditOf(d, maskell::kIndexNameTag)->setText("97.98"); // the parameters name "ab", IMPLIED
        EditOf(d, 0)->setText("6d61736b656c6c");             // "maskell" as hexadecimal octets
        ComboOf(d, 1)->setCurrentText("volatile(2)");
        ComboOf(d, 2)->setCurrentText("createAndGo(4)");
        d.showForm();
        pt::processEvents(50);
        EXPECT_TRUE(pt::grabToPng(d, pt::outputDir() + "/maskell-add.png"));
        responder->answerMessage(plat::mrOk, "Set Set Successfully");
        PressAdd(d, responder->messages().size());
        EXPECT_EQ("Set Set Successfully", LastBox());
        // The dialog stays open with its fields; a second Add sends the same OIDs again.
        EXPECT_EQ("97.98", plat::fromQ(EditOf(d, maskell::kIndexNameTag)->text()));
        ComboOf(d, 2)->setCurrentText("4");
        responder->answerMessage(plat::mrOk);
        PressAdd(d, responder->messages().size());
        EXPECT_EQ(".97.98", d.InstanceSuffix());
    });
    const std::string walk = Walk("1.3.6.1.6.3.13.1.2");
    EXPECT_NE(std::string::npos, walk.find(".1.3.6.1.6.3.13.1.2.1.1.97.98 = STRING: \"maskell\"")) << walk;
    EXPECT_NE(std::string::npos, walk.find(".1.3.6.1.6.3.13.1.2.1.3.97.98 = INTEGER: 1")) << walk;
}

TEST_F(Commands, AnUnansweredAddTimesOut)
{
    WithDialog("MASKELL-TEST-MIB", "mtNameTable", [this](TAddTable& d) {
        EditOf(d, 0)->setText("ab");
        EditOf(d, 1)->setText("3");
        agent->pause();
        responder->answerMessage(plat::mrOk, "Timeout!");
        // The dialog's own time-out, ten seconds.
        const appwindows::testing::FixedTimeouts own("");
        const auto start = std::chrono::steady_clock::now();
        PressAdd(d, responder->messages().size());
        const auto waited = std::chrono::steady_clock::now() - start;
        agent->resume();
        EXPECT_EQ("Timeout!", LastBox());
        EXPECT_GE(waited, std::chrono::milliseconds(9500));
    });
}

TEST_F(Commands, ReplyTextsAndSendErrors)
{
    const std::vector<maskell::AddTableRow> rows = {{"1.2", "alpha"}, {"1.3", ""}};
    const std::vector<std::tuple<int32_t, int32_t, std::string>> cases = {
        {0, 0, "Set Set Successfully"},
        {2, 0, "No such OID in field(alpha)!"},
        {2, 1, "No such OID in field(1)!"},
        {3, 1, "Bad value in hidden field!"},
        {4, 0, "Can't write read-only object in filed(alpha)!"},
        {6003, 0, "Timeout!"},
        {6007, 0, "Unexcept SNMP Error!"},
    };
    for (const auto& [status, row, text] : cases)
        EXPECT_EQ(text, maskell::AddTableReplyText(status, row, rows)) << status;

    // Without a query window a send error comes as a box; with one it goes to its status line.
    w->Edit1->setText("300.1.2.3"); // an address no datagram can go to
    WithDialog("MASKELL-TEST-MIB", "mtNameTable", [this](TAddTable& d) {
        EditOf(d, 0)->setText("ab");
        responder->answerMessage(plat::mrOk, "SNMP send error : Network error");
        d.AddButton->click();
    });
    std::string status;
    maskell::SetSendErrorSink([&status](const std::string& text) {
        status = text;
        return true;
    });
    maskell::ShowSnmpSendError(-2);
    maskell::SetSendErrorSink({});
    EXPECT_EQ("SNMP send error : Empty OID table", status);
}

TEST_F(Commands, ProgramStartsAndTheWebSite)
{
    const std::string compilerKey = appwindows::kCompilerExePathKey;
    // Not installed: the message, and the key is left behind.
    responder->answerMessage(plat::mrOk, " Your system does not install Corvane MIB Compiler!!");
    w->CorvaneRIZOvaziler1->trigger();
    EXPECT_TRUE(plat::settingKeyExists(compilerKey));
    responder->answerMessage(plat::mrOk, " Your system does not install Corvane MIB Creator!!");
    w->CorvaneMIBCreator1Click();

    orvtest::TempDir dir;
    const std::string compiler = dir.file("Kelvrin");
    orvtest::writeArgumentRecorder(compiler);
    // A path naming no program counts as not installed.
    plat::regWriteString(plat::Hive::LocalMachine, compilerKey, "ExecutePath", dir.file("Kelvrin-gone"));
    responder->answerMessage(plat::mrOk, " Your system does not install Corvane MIB Compiler!!");
    w->CorvaneRIZOvaziler1->trigger();

    plat::regWriteString(plat::Hive::LocalMachine, compilerKey, "ExecutePath", compiler);
    w->CorvaneRIZOvaziler1->trigger();
    EXPECT_EQ(orvtest::recordedArguments(compiler, std::chrono::seconds(60)), std::vector<std::string>{});
    {
        // What the browser holds without close-on-exec stays with it: the compiler holds its standard
        // streams only.
        orvtest::InheritableDescriptors leaks;
        orvtest::writeDescriptorLister(dir.file("lister"));
        plat::regWriteString(plat::Hive::LocalMachine, compilerKey, "ExecutePath", dir.file("lister"));
        w->CorvaneRIZOvaziler1->trigger();
        const std::vector<std::string> listed =
            orvtest::listedDescriptors(dir.file("lister"), std::chrono::seconds(60));
        EXPECT_EQ(orvtest::descriptorNumbers(listed), (std::vector<std::string>{"0", "1", "2"}))
            << ::testing::PrintToString(listed);
        plat::regWriteString(plat::Hive::LocalMachine, compilerKey, "ExecutePath", compiler);
    }

    // An unknown module of the list offers the compiler the same way.
    plat::ListItem* unknown = w->Module_Panel->items().add();
    unknown->setCaption("NO-SUCH-MIB");
    unknown->setImageIndex(1);
    w->Module_Panel->setSelected(unknown);
    w->Module_PanelDblClick();
    EXPECT_EQ(orvtest::recordedArguments(compiler, std::chrono::seconds(60)), std::vector<std::string>{});

    // The web site: the installation's home page through the browser command, as one argument.
    const std::string browser = dir.file("browser");
    orvtest::writeArgumentRecorder(browser);
    plat::regWriteString(plat::Hive::LocalMachine, appwindows::kHomePageKey, appwindows::kHomePageValue,
                         "https://www.corvane.example/; rm -rf x");
    plat::regWriteString(plat::Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", "Browser",
                         browser + " %1");
    w->SpeedButton7->click();
    EXPECT_EQ(orvtest::recordedArguments(browser, std::chrono::seconds(60)),
              std::vector<std::string>{"https://www.corvane.example/; rm -rf x"});
}

TEST_F(Commands, ModuleSourcesAndTheViewer)
{
    w->Module_Panel->setSelected(w->Module_Panel->findCaption("IF-MIB"));
    w->ViewModuleSource1->trigger();
    auto* viewer = qobject_cast<maskell::TMIB_Source_Form*>(w->MdiArea->activeSubWindow()->widget());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(StoredSource("IF-MIB"), viewer->caption());
    EXPECT_NE(-1, viewer->HighlightedRichEdit->toPlainText().indexOf("IF-MIB DEFINITIONS ::= BEGIN"));
    EXPECT_EQ(-1, viewer->HighlightedRichEdit->HighLightedLine());

    // Save As writes the text and takes the new name as caption.
    orvtest::TempDir dir;
    responder->answerFile(dir.file("copy.MIB"));
    w->SaveSouce1Click();
    EXPECT_EQ(dir.file("copy.MIB"), viewer->caption());
    std::string copy;
    plat::readFile(dir.file("copy.MIB"), copy);
    EXPECT_NE(std::string::npos, copy.find("IF-MIB DEFINITIONS ::= BEGIN"));

    // A Source_Path that leaves the folder, or a missing copy, counts as missing.
    const std::string missing = " The MIB File does not exist,Please Delete this Module,and ReCompile it!! ";
    const std::string original = inst->q("SELECT Source_Path FROM MetaBase WHERE Module_Name = 'MASKELL-TEST-MIB'");
    w->Module_Panel->setSelected(w->Module_Panel->findCaption("MASKELL-TEST-MIB"));
    for (const char* path : {"../SMIDB/MASKELL-TEST-MIB", "sub/MASKELL-TEST-MIB", "NO-SUCH-FILE", "a..b"}) {
        inst->q(std::string("UPDATE MetaBase SET Source_Path = '") + path + "' WHERE Module_Name = 'MASKELL-TEST-MIB'");
        responder->answerMessage(plat::mrOk, missing);
        w->ViewModuleSource1Click();
    }
    inst->q("UPDATE MetaBase SET Source_Path = '" + original.substr(0, original.size() - 1) +
            "' WHERE Module_Name = 'MASKELL-TEST-MIB'");
    w->ViewModuleSource1Click();
    EXPECT_EQ(2, w->MdiArea->subWindowList().size());

    // A file that cannot be read: the message and an empty viewer.
    responder->answerMessage(plat::mrOk, "檔案開啟錯誤,in TMIB_Source_Form");
    maskell::TMIB_Source_Form gone(nullptr, dir.file("nothing.mib"));
    EXPECT_TRUE(gone.HighlightedRichEdit->toPlainText().isEmpty());

    // "Close All" closes trees and viewers alike.
    ASSERT_TRUE(Open("IF-MIB"));
    EXPECT_EQ(3, w->MdiArea->subWindowList().size());
    w->CloseAll1Click();
    // A closed window leaves the area once its deferred deletion has run.
    pt::processEventsUntil([&] { return w->MdiArea->subWindowList().isEmpty(); }, std::chrono::minutes(3));
    EXPECT_EQ(0, w->MdiArea->subWindowList().size());
    EXPECT_EQ(0, w->TreeWindowCount());
}

TEST_F(Commands, TheViewersBandGoesAtAClick)
{
    maskell::TMIB_Source_Form v(nullptr, StoredSource("IF-MIB"));
    plat::setTag(&v, 3); // the line to mark, from 1
    v.resize(500, 300);
    v.showForm();
    pt::processEvents(50);
    maskell::THighlightedRichEdit* e = v.HighlightedRichEdit;
    EXPECT_EQ(2, e->HighLightedLine());
    EXPECT_EQ(0, plat::tag(&v));
    const QRect band = e->bandRect();
    ASSERT_FALSE(band.isEmpty());
    auto pixel = [e](QPoint at) { return e->viewport()->grab().toImage().pixelColor(at); };
    const QPoint left(2, band.center().y());
    EXPECT_EQ(QColor(0, 0, 255), pixel(left));
    // With the text colour inverted, the line's text on the blue band is yellow.
    e->SetInvertTextColor(true);
    const QImage inverted = e->viewport()->grab().toImage();
    int yellow = 0;
    for (int x = band.left(); x < band.right(); ++x)
        for (int y = band.top(); y < band.bottom(); ++y)
            yellow += inverted.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_GT(yellow, 5);
    e->SetInvertTextColor(false);
    // A band of another colour is painted at once.
    e->SetHighLightColor(QColor(0, 128, 0));
    EXPECT_EQ(QColor(0, 128, 0), pixel(left));
    EXPECT_TRUE(pt::grabToPng(v, pt::outputDir() + "/maskell-source.png"));

    // Scrolled above the first visible line: no band; back: at the same row again.
    e->verticalScrollBar()->setValue(10);
    pt::processEvents(20);
    EXPECT_FALSE(e->viewport()->rect().intersects(e->bandRect()));
    e->verticalScrollBar()->setValue(0);
    pt::processEvents(20);
    EXPECT_EQ(band, e->bandRect());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 150), e->viewport()->mapToGlobal(QPointF(50, 150)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(e->viewport(), &press);
    EXPECT_EQ(-1, e->HighLightedLine());
    EXPECT_NE(QColor(0, 128, 0), pixel(left));
}

TEST_F(Commands, ViewTogglesFontsAndColours)
{
    w->showForm();
    pt::processEvents(20);
    w->ToolBar_Menu->trigger();
    EXPECT_FALSE(w->ToolBar_Menu->isChecked());
    EXPECT_FALSE(w->ToolBar2->isVisible());
    EXPECT_TRUE(w->ToolBar1->isVisible());
    w->ToolBar_MenuClick();
    EXPECT_TRUE(w->ToolBar2->isVisible());
    w->Module1->trigger();
    EXPECT_FALSE(w->Module1->isChecked());
    EXPECT_FALSE(w->Module_Panel->isVisible());
    w->Module1->trigger();
    EXPECT_TRUE(w->Module_Panel->isVisible());

    // The tree colour and font reach the open trees and every tree opened later.
    TMDIChild* first = Open("IF-MIB");
    ASSERT_TRUE(first);
    responder->answerColor(plat::clYellow);
    w->SetBrowserColor1Click();
    QFont big("DejaVu Sans");
    big.setPixelSize(17);
    responder->answerFont(big);
    w->SetDataBaseFont1Click();
    TMDIChild* second = Open("SNMPv2-MIB");
    ASSERT_TRUE(second);
    for (TMDIChild* t : {first, second}) {
        EXPECT_EQ(QColor(255, 255, 0), t->MibTree->palette().color(QPalette::Base));
        EXPECT_EQ(17, t->MibTree->font().pixelSize());
    }
    responder->answerColor(plat::clAqua);
    w->SetColor1Click();
    EXPECT_EQ(QColor(0, 255, 255), w->Module_Panel->view()->palette().color(QPalette::Base));
    responder->answerFont(big);
    w->SetFont1Click();
    EXPECT_EQ(17, w->Module_Panel->view()->font().pixelSize());
}

// The module list shows every name whole, with its picture, once shown and in a larger font.
TEST_F(Commands, ModuleListShowsWholeNames)
{
    w->showForm();
    pt::processEvents(20);
    plat::ListView& list = *w->Module_Panel;
    // A cell shows its text whole where the column holds its picture, the text and the item
    // view's margin at either side of the text.
    auto whole = [&](const char* when) {
        ASSERT_GT(list.items().count(), 0);
        const QFontMetrics fm(list.view()->font());
        const int margins = 2 * (list.view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        const int picture = list.reportView()->iconSize().width();
        for (int i = 0; i < list.items().count(); ++i) {
            const std::string name = list.items().item(i)->caption();
            EXPECT_GE(list.columnWidth(0), fm.horizontalAdvance(plat::toQ(name)) + margins + picture)
                << when << ": " << name;
        }
    };
    whole("shown");
    QFont big("DejaVu Sans");
    big.setPixelSize(23);
    responder->answerFont(big);
    w->SetFont1Click();
    ASSERT_EQ(list.view()->font().pixelSize(), 23);
    whole("larger font");
}

// The main window opens where its screen's width places it, and always inside the screen's
// available area (on a screen too small for it, as far up and left as it can).
TEST_F(Commands, MainWindowOpensAtItsPlaceInsideTheScreen)
{
    w->showForm();
    pt::processEvents(20);
    const QRect area = w->screen()->availableGeometry();
    const int width = w->screen()->geometry().width();
    const QPoint place = width == 800 ? QPoint(5, 36) : width == 1024 ? QPoint(114, 126) : QPoint(0, 0);
    const QRect frame = w->frameGeometry();
    if (area.contains(QRect(place, frame.size()))) {
        EXPECT_EQ(frame.topLeft(), place);
    } else {
        EXPECT_GE(frame.left(), area.left());
        EXPECT_GE(frame.top(), area.top());
        if (frame.width() <= area.width())
            EXPECT_LE(frame.right(), area.right());
        if (frame.height() <= area.height())
            EXPECT_LE(frame.bottom(), area.bottom());
    }
}

TEST_F(Commands, ModuleListDragsOutOfItsPaneAndDocksBack)
{
    w->showForm();
    pt::processEvents(20);
    auto send = [](QWidget* target, QEvent::Type type, QPoint at) {
        QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        pt::processEvents(20);
    };
    // A double click on the list's title bar takes it out into a window of its own.
    send(w->ModuleDock, QEvent::MouseButtonDblClick,
         {w->ModuleDock->width() / 2, w->ModuleDock->fontMetrics().height() / 2 + 1});
    ASSERT_TRUE(w->ModuleDock->isFloating());
    EXPECT_TRUE(w->Module_Panel->isVisible());
    EXPECT_NE(w->Module_Panel->window(), w.get());

    // The empty pane hides when clicked; the floating list stays.
    send(w->Panel1, QEvent::MouseButtonPress, {w->Panel1->width() / 2, w->Panel1->height() / 2});
    EXPECT_FALSE(w->Panel1->isVisible());
    EXPECT_FALSE(w->Module1->isChecked());
    EXPECT_TRUE(w->Module_Panel->isVisible());
    // "Module" shows the list, not the empty pane; twice more hides and shows it again.
    w->Module1->trigger();
    EXPECT_TRUE(w->Module1->isChecked());
    EXPECT_FALSE(w->Panel1->isVisible());
    EXPECT_TRUE(w->Module_Panel->isVisible());

    // A double click on the floating window's title docks it back into the pane.
    send(w->ModuleDock, QEvent::NonClientAreaMouseButtonDblClick, {w->ModuleDock->width() / 2, 0});
    ASSERT_FALSE(w->ModuleDock->isFloating());
    EXPECT_EQ(w->Module_Panel->window(), w.get());
    // Back in its pane, the checked list shows there at once, and after "Module" off and on.
    auto listShown = [&] {
        return w->Module1->isChecked() && w->Panel1->isVisible() && w->Module_Panel->isVisible() &&
               w->Module_Panel->width() > 50 && w->Module_Panel->height() > 50;
    };
    EXPECT_TRUE(pt::processEventsUntil(listShown, std::chrono::minutes(3)))
        << w->Panel1->isVisible() << " " << w->Module_Panel->width();
    w->Module1->trigger();
    EXPECT_FALSE(w->Panel1->isVisible());
    w->Module1->trigger();
    EXPECT_TRUE(pt::processEventsUntil(listShown, std::chrono::minutes(3)))
        << w->Panel1->isVisible() << " " << w->Module_Panel->width();
    EXPECT_TRUE(pt::grabToPng(*w, pt::outputDir() + "/maskell_module_docked_back.png"));
    // A click on the docked list is the list's: the pane stays.
    send(w->Module_Panel->view()->viewport(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(w->Panel1->isVisible());

    // The list still opens its modules.
    TMDIChild* tree = Open("IF-MIB");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->caption(), "IF-MIB");

    // The output pane hides when clicked outside its text.
    w->Panel2->show();
    send(w->Panel2, QEvent::MouseButtonPress, {0, 0});
    EXPECT_FALSE(w->Panel2->isVisible());
}

TEST_F(Commands, AboutOpenPrintAndBrowseParameters)
{
    responder->onModal(
        [](QWidget& modal) {
            auto& about = dynamic_cast<plat::Form&>(modal);
            EXPECT_EQ("About Corvane MIB Browser", about.caption());
            about.setModalResult(plat::mrOk);
        },
        "TAbout_Form");
    w->About1Click();

    // Open: the chosen file in a new viewer; Print: not implemented.
    responder->answerFile(StoredSource("SNMPv2-MIB"));
    w->Open1Click();
    auto* viewer = qobject_cast<maskell::TMIB_Source_Form*>(w->MdiArea->activeSubWindow()->widget());
    ASSERT_TRUE(viewer);
    EXPECT_NE(-1, viewer->HighlightedRichEdit->toPlainText().indexOf("SNMPv2-MIB DEFINITIONS"));
    orvtest::TempDir dir;
    responder->answerPrintToPdf(dir.file("out.pdf"));
    responder->answerMessage(plat::mrOk, "This Function is not implemented yet! ");
    w->SpeedButton11Click();

    // Browse Parameters: OK copies the three texts into the agent fields and the histories.
    responder->onModal(
        [](QWidget& modal) {
            auto& d = dynamic_cast<TSet_SNMP_Params&>(modal);
            d.CB_Agent_IP->setCurrentText("10.9.8.7");
            d.CB_Read_Comm_Str->setCurrentText("r1");
            d.CB_Write_Comm_Str->setCurrentText("w1");
            d.OkClick();
        },
        "Set_SNMP_Params");
    w->SNMPParameters1Click();
    EXPECT_EQ("10.9.8.7", plat::fromQ(w->Edit1->text()));
    EXPECT_EQ("w1", plat::fromQ(w->Edit4->text()));
    EXPECT_EQ("r1", appwindows::ReadKeyValue(appwindows::kReadCommunityKey, "0"));
}

} // namespace
