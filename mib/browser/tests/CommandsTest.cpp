// The MIB browser's add-table-entry dialog, its main window commands and its source viewer,
// offscreen, on a fresh MIB database (SNMPv2-MIB, IF-MIB, SNMP-NOTIFICATION-MIB and a small test
// module of index forms), against Net-SNMP's snmpd inside the test's private network namespace.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <AddTableForm.h>
#include <AddTableRows.h>
#include <BrowserMainForm.h>
#include <CompilerSettings.h>
#include <DatabasePaths.h>
#include <SourceViewer.h>
#include <StoreFixture.h>
#include <TestSupport.h>
#include <TreeWindow.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/Registry.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <sys/stat.h>

#include "Installation.h"

namespace {

using kelvrintest::Installation;
using maskell::TAddTable;
using maskell::TMainForm;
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
        ASSERT_TRUE(orvtest::waitFor([] { return orvtest::udpPortBound(161); }, std::chrono::seconds(10)));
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
    // Presses Add and waits for the answer's box (which the responder has been told to expect).
    void PressAdd(TAddTable& d, size_t boxesBefore, int ms = 5000)
    {
        d.AddButton->click();
        EXPECT_TRUE(pt::processEventsUntil([&] { return responder->messages().size() > boxesBefore; },
                                           std::chrono::milliseconds(ms)));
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

TEST_F(Commands, DumpRows)
{
    std::cerr << inst->q("SELECT Label, OID, Mib_Syntax, Access, Composed_Syntax, Index_Clause, replace(Sequence_Clause, char(10), '/') FROM [SNMP-NOTIFICATION-MIB] WHERE Parent_OID LIKE '1.3.6.1.6.3.13.1.2%' OR OID LIKE '1.3.6.1.6.3.13.1.2%'");
    std::cerr << inst->q("SELECT Label, OID, Mib_Syntax, Access, Composed_Syntax, Index_Clause, replace(Sequence_Clause, char(10), '/') FROM [MASKELL-TEST-MIB]");
    std::cerr << inst->q("SELECT Label, OID, Mib_Syntax, Access, Composed_Syntax, Index_Clause FROM [IF-MIB] WHERE Label LIKE 'ifX%' OR Label LIKE 'ifRcv%'");
}

} // namespace
