// The MIB compiler's query window on tables that lack objects, as real agents' tables do
// (snmpsimd in the test's private network namespace), in SNMPv1 and SNMPv2c: Info and Table View
// list every row any column holds, as snmpwalk lists the table, with the cells a column lacks
// unknown, and the walk ends with "Query OK", as in the MIB browser; "Get Walk" lists snmpwalk's
// objects.
#include "KelvrinGui.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/GappedTables.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/snmptools/walk/WalkForm.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvrin;

namespace {

using appwindows::testing::Installation;

TEST(GappedTable, EveryRowAnyColumnHoldsIsListed)
{
    plat::testing::ensureApplication();
    Installation inst;
    {
        TMainForm compiler;
        for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB"})
            compiler.RunRequest(Installation::mib(m), "-c");
    }
    const appwindows::testing::GappedTablesAgent agent("127.0.0.1:161");
    // A long time-out: the test is not about time-outs.
    appwindows::WriteKeyValue(appwindows::kUserDataKey, "TimeOut", "60");

    for (const auto& table : appwindows::testing::kGappedTables) {
        const std::vector<std::string> walked = agent.Walk(table.community);
        ASSERT_FALSE(walked.empty()) << table.name;
        for (const char* version : {"0", "1"}) {
            appwindows::testing::StoreSnmpSettings({version, table.community, "", "", "", ""});
            for (const int view : {0, 1}) {
                SCOPED_TRACE(std::string(table.name) + (version[0] == '0' ? ", SNMPv1" : ", SNMPv2c") +
                             (view ? ", Table View" : ", Info"));
                plat::testing::ScriptedResponder responder;
                TMainForm main;
                main.CB_IP->setEditText("127.0.0.1");
                ASSERT_TRUE(kelvrintest::OpenTreeAt(main, "IF-MIB", "ifTable"));
                main.InfoCommand(view);
                QPointer<snmpquery::Tbrowser_form> w = main.browser_form;
                ASSERT_TRUE(w);
                ASSERT_TRUE(
                    kelvrintest::PumpUntil([&] { return w->queryState() != snmpquery::Tbrowser_form::Busy; }, 300000));
                EXPECT_EQ("Query OK", w->status(3));
                EXPECT_EQ(std::vector<std::string>{},
                          appwindows::testing::DifferencesFromWalk(*w->ListView1, view == 1, walked));
                if (view == 1 && version[0] == '1' && std::string(table.community) == "ragged")
                    EXPECT_TRUE(plat::testing::grabToPng(*w, plat::testing::outputDir() + "/kelvrin-ragged-table.png"));
                EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().size() << " boxes";
                w->closeForm();
                plat::testing::processEvents(20);
            }
        }
        // "Get Walk" of the table lists every object snmpwalk lists, in its order.
        SCOPED_TRACE(std::string(table.name) + ", Get Walk");
        TMainForm main;
        main.CB_IP->setEditText("127.0.0.1");
        mibtree::TMDIChild* tree = kelvrintest::OpenTreeAt(main, "IF-MIB", "ifTable");
        ASSERT_TRUE(tree);
        const auto before = QApplication::topLevelWidgets();
        main.GetWalkCommand(tree);
        QPointer<snmpwalk::TWalk_Form> walk;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<snmpwalk::TWalk_Form*>(widget); found && !before.contains(widget))
                walk = found;
        ASSERT_TRUE(walk);
        ASSERT_TRUE(kelvrintest::PumpUntil([&] { return !walk || walk->walked(); }, 300000));
        ASSERT_TRUE(walk);
        std::vector<std::string> oids;
        for (int i = 0; i < walk->ListView1->items().count(); ++i)
            oids.push_back(walk->ListView1->items().item(i)->caption());
        EXPECT_EQ(walked, oids);
        walk->closeForm();
        plat::testing::processEvents(20);
    }
}

} // namespace
