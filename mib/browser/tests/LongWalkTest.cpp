// The MIB browser's "Browse Result" window while the walk of a long table runs (the test's own
// agent, whose ifTable never ends, in the test's private network namespace): View Value and Table
// View draw the list's header and the rows received so far while the walk goes on, not once it
// ends; Stop ends the walk and keeps the rows.
#include "BrowseIfTable.h"

#include <mib/appwindows/testing/EndlessTable.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ListReport.h>
#include <mib/browser/ui/BrowserMainForm.h>
#include <mib/snmptools/query/QueryForm.h>
#include <plat/ListView.h>
#include <plat/testing/EventPump.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using snmpquery::Tbrowser_form;
using namespace std::chrono_literals;

namespace {

using appwindows::testing::Installation;
using maskell::TMainForm;
namespace pt = plat::testing;

TEST(BrowseLongWalk, TheListIsDrawnWhileTheWalkRuns)
{
    pt::ensureApplication();
    Installation inst;
    maskell::testing::StoreIfMib(inst);
    const appwindows::testing::EndlessTableAgent agent;

    for (const int view : {0, 1}) {
        SCOPED_TRACE(view ? "Browe Table" : "View Value");
        const bool tableView = view == 1;
        pt::ScriptedResponder responder;
        TMainForm main({"127.0.0.1", "public", "private", "none.txt"});
        main.showForm();
        // ifTable chosen in IF-MIB's tree, then the tool button pressed.
        ASSERT_TRUE(maskell::testing::ChooseIfTable(main));
        QToolButton* button = tableView ? main.InfoTable_SpeedButton : main.Info_SpeedButton;
        ASSERT_TRUE(button->isEnabled());
        button->click();
        QPointer<Tbrowser_form> w = main.browser_form;
        ASSERT_TRUE(w);
        const appwindows::testing::ListPaints paints(*w->ListView1);
        // A whole row of the table: a line in Table View, a line a column in Info.
        const int oneRow = tableView ? 1 : int(w->table().entries.size());
        ASSERT_GT(oneRow, 0);
        // The walk never ends by itself: the list is drawn while it runs, or never before Stop.
        pt::processEventsUntil([&] {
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
        EXPECT_TRUE(pt::processEventsUntil([&] { return w->queryState() != Tbrowser_form::Busy; }))
            << "the walk did not end after Stop";
        EXPECT_EQ(Tbrowser_form::Interrupted, w->queryState());
        EXPECT_GE(appwindows::testing::ListedIndexes(*w->ListView1, tableView, "ifIndex").size(), listed.size());
        EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
        w->closeForm();
        pt::processEvents(20);
    }
}

} // namespace
