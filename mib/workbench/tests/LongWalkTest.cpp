// The MIB compiler's query window while the walk of a long table runs (the test's own agent, whose
// ifTable never ends, in the test's private network namespace): Info and Table View draw the
// list's header and the rows received so far while the walk goes on, not once it ends; Stop ends
// the walk and keeps the rows.
#include "KelvrinGui.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/EndlessTable.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ListReport.h>
#include <mib/snmptools/query/QueryForm.h>
#include <plat/ListView.h>
#include <plat/testing/EventPump.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvrin;
using snmpquery::Tbrowser_form;

namespace {

using appwindows::testing::Installation;

TEST(LongWalk, TheListIsDrawnWhileTheWalkRuns)
{
    plat::testing::ensureApplication();
    Installation inst;
    {
        TMainForm compiler;
        for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB"})
            compiler.RunRequest(Installation::mib(m), "-c");
    }
    const appwindows::testing::EndlessTableAgent agent;
    appwindows::testing::StoreSnmpSettings({"1", "public", "", "", "", ""});
    // A long time-out: the test is not about time-outs.
    appwindows::WriteKeyValue(appwindows::kUserDataKey, "TimeOut", "60");

    for (const int view : {0, 1}) {
        SCOPED_TRACE(view ? "Table View" : "Info");
        const bool tableView = view == 1;
        plat::testing::ScriptedResponder responder;
        TMainForm main;
        main.CB_IP->setEditText("127.0.0.1");
        ASSERT_TRUE(kelvrintest::OpenTreeAt(main, "IF-MIB", "ifTable"));
        main.InfoCommand(view);
        QPointer<Tbrowser_form> w = main.browser_form;
        ASSERT_TRUE(w);
        const appwindows::testing::ListPaints paints(*w->ListView1);
        // A whole row of the table: a line in Table View, a line a column in Info.
        const int oneRow = tableView ? 1 : int(w->table().entries.size());
        ASSERT_GT(oneRow, 0);
        // The walk never ends by itself: the list is drawn while it runs, or never before Stop.
        plat::testing::processEventsUntil([&] {
            return !w || w->queryState() != Tbrowser_form::Busy ||
                   (paints.headerPaints() > 0 && paints.rowsDrawn() >= oneRow);
        });
        ASSERT_TRUE(w);
        EXPECT_EQ(Tbrowser_form::Busy, w->queryState()) << w->status(3);
        EXPECT_GT(paints.headerPaints(), 0) << "the header was not drawn while the walk ran";
        EXPECT_GE(paints.rowsDrawn(), oneRow) << "the rows were not drawn while the walk ran";
        // What is listed is the table's rows from its first, in order.
        const std::vector<std::string> listed = appwindows::testing::ListedIndexes(*w->ListView1, tableView, "ifIndex");
        ASSERT_FALSE(listed.empty());
        for (std::size_t i = 0; i < listed.size(); ++i)
            ASSERT_EQ(std::to_string(i + 1), listed[i]) << "line " << i;

        w->StopClick();
        EXPECT_TRUE(plat::testing::processEventsUntil([&] { return w->queryState() != Tbrowser_form::Busy; }))
            << "the walk did not end after Stop";
        EXPECT_EQ(Tbrowser_form::Interrupted, w->queryState());
        EXPECT_GE(appwindows::testing::ListedIndexes(*w->ListView1, tableView, "ifIndex").size(), listed.size());
        EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().size() << " boxes";
        w->closeForm();
        plat::testing::processEvents(20);
    }
}

} // namespace
