// The MIB browser's "Browse Result" window on an agent whose walk stops moving forward at a
// table's last row (the test's own agent serving ifTable in the test's private network
// namespace): Info and Table View list each row once and end the walk, saying why, after one
// request a row and the one whose answer did not move on, counted at the agent.
#include "BrowseIfTable.h"

#include <mib/appwindows/testing/Installation.h>
#include <mib/appwindows/testing/ListReport.h>
#include <mib/appwindows/testing/StuckAgent.h>
#include <mib/browser/ui/BrowserMainForm.h>
#include <mib/snmptools/query/QueryForm.h>
#include <plat/ListView.h>
#include <plat/QtText.h>
#include <plat/WalkOrder.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace snmpquery;
using namespace std::chrono_literals;

namespace {

using appwindows::testing::Installation;
using appwindows::testing::StuckAgent;
using maskell::TMainForm;
namespace pt = plat::testing;

TEST(BrowseWalkEnd, AWalkEndsWhenTheAgentStopsMovingForward)
{
    pt::ensureApplication();
    Installation inst;
    maskell::testing::StoreIfMib(inst);
    StuckAgent agent;

    for (const auto& m : appwindows::testing::kStuckModes) {
        for (const int view : {0, 1}) {
            SCOPED_TRACE(std::string(m.name) + (view ? ", Table View" : ", Info"));
            agent.SetMode(m.mode);
            pt::ScriptedResponder responder;
            TMainForm main({"127.0.0.1", "public", "private", "none.txt"});
            main.showForm();
            QPointer<Tbrowser_form> w = maskell::testing::BrowseIfTable(main, view == 1);
            ASSERT_TRUE(w);
            // Far more requests than the table has rows: the walk went round.
            const int tooMany = 10 * StuckAgent::kRows;
            pt::processEventsUntil(
                [&] { return w->queryState() != Tbrowser_form::Busy || agent.Requests(2) > tooMany; }, 3min);
            EXPECT_NE(Tbrowser_form::Busy, w->queryState())
                << "the walk went on after " << agent.Requests(2) << " requests";
            EXPECT_EQ(plat::kNoNewRowText, w->status(3));
            // The rows once, in order: one line a row in Table View, one a variable in Info.
            EXPECT_EQ(std::vector<std::string>({"1", "2", "3", "4", "5"}),
                      appwindows::testing::ListedIndexes(*w->ListView1, view == 1, "ifIndex"));
            // The first request, one after each row, and nothing after the answer that did not
            // move on.
            pt::processEvents(300);
            EXPECT_EQ(StuckAgent::kRows + 1, agent.Requests(2));
            EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
            w->closeForm();
            pt::processEvents(20);
        }
    }
}

} // namespace
