// The MIB compiler's walks on an agent whose answers stop moving forward at a table's last row
// (the test's own agent serving ifTable in the test's private network namespace): the query
// window's Info and Table View and "Get Walk" list each row once and end the walk, saying why,
// after one request a row and the one whose answer did not move on, counted at the agent.
#include "KelvrinGui.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ListReport.h>
#include <mib/appwindows/testing/StuckAgent.h>
#include <mib/snmptools/query/QueryForm.h>
#include <mib/snmptools/walk/WalkForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/WalkOrder.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kelvrin;
using namespace snmpwalk;

namespace {

using appwindows::testing::Installation;
using appwindows::testing::StuckAgent;

TEST(WalkForward, AWalkEndsWhenTheAgentStopsMovingForward)
{
    plat::testing::ensureApplication();
    Installation inst;
    StuckAgent agent;
    appwindows::testing::StoreSnmpSettings({"1", "public", "", "", "", ""});
    // Time is not what this test is about: a request waits long for its answer, and a retry after a
    // time-out on a busy machine is not counted as a request of its own.
    appwindows::WriteKeyValue(appwindows::kUserDataKey, "TimeOut", "60");
    {
        TMainForm compiler;
        for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB"})
            compiler.RunRequest(Installation::mib(m), "-c");
    }
    const std::vector<std::string> rows = {"1", "2", "3", "4", "5"};
    // Far more requests than the table has rows: the walk went round.
    const int tooMany = 10 * StuckAgent::kRows;
    for (const auto& m : appwindows::testing::kStuckModes) {
        for (const int view : {0, 1}) {
            SCOPED_TRACE(std::string(m.name) + (view ? ", Table View" : ", Info"));
            agent.SetMode(m.mode);
            plat::testing::ScriptedResponder responder;
            // The agent's ifPhysAddress is a text, no MAC address: each row listed says so in its box.
            for (size_t i = 0; i < rows.size(); ++i)
                responder.answerMessage(plat::mrOk, "Error MacAddress");
            TMainForm main;
            main.CB_IP->setEditText("127.0.0.1");
            ASSERT_TRUE(kelvrintest::OpenTreeAt(main, "IF-MIB", "ifTable"));
            main.InfoCommand(view);
            QPointer<snmpquery::Tbrowser_form> w = main.browser_form;
            ASSERT_TRUE(w);
            kelvrintest::PumpUntil(
                [&] { return w->queryState() != snmpquery::Tbrowser_form::Busy || agent.Requests(2) > tooMany; });
            EXPECT_NE(snmpquery::Tbrowser_form::Busy, w->queryState());
            EXPECT_EQ(std::string("(CvSNMP++) ") + plat::kNoNewRowText, w->status(3));
            // The rows once, in order: one line a row in Table View, one a variable in Info.
            EXPECT_EQ(rows, appwindows::testing::ListedIndexes(*w->ListView1, view == 1, "ifIndex"));
            // The first request, one after each row, and nothing after the answer that did not
            // move on.
            plat::testing::processEvents(300);
            EXPECT_EQ(StuckAgent::kRows + 1, agent.Requests(2));
            const std::vector<std::string> boxes = responder.messageTexts();
            EXPECT_EQ(rows.size(), size_t(std::count(boxes.begin(), boxes.end(), "Error MacAddress")));
            EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().size() << " more boxes";
            w->closeForm();
            plat::testing::processEvents(20);
        }
    }

    // "Get Walk" of the table: get-bulk requests of ten objects each, every object once.
    for (const auto& m : appwindows::testing::kStuckModes) {
        SCOPED_TRACE(m.name);
        agent.SetMode(m.mode);
        TMainForm main;
        main.CB_IP->setEditText("127.0.0.1");
        mibtree::TMDIChild* tree = kelvrintest::OpenTreeAt(main, "IF-MIB", "ifTable");
        ASSERT_TRUE(tree);
        const auto before = QApplication::topLevelWidgets();
        main.GetWalkCommand(tree);
        QPointer<TWalk_Form> walk;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TWalk_Form*>(widget); found && !before.contains(widget))
                walk = found;
        ASSERT_TRUE(walk);
        kelvrintest::PumpUntil([&] { return !walk || walk->walked() || agent.Requests(1) > tooMany; });
        ASSERT_TRUE(walk);
        EXPECT_TRUE(walk->walked());
        std::vector<std::string> oids;
        for (int i = 0; i < walk->ListView1->items().count(); ++i)
            oids.push_back(walk->ListView1->items().item(i)->caption());
        std::vector<std::string> column;
        for (const std::string& r : rows)
            column.push_back("1.3.6.1.2.1.2.2.1.1." + r);
        EXPECT_EQ(column, oids);
        EXPECT_EQ(std::string(plat::kNoNewRowText) + "\nTotal # of Requests = 1\nTotal # of Objects  = 5",
                  walk->StatusBar1->panel(3)->text());
        walk->closeForm();
        plat::testing::processEvents(20);
    }
}

} // namespace
