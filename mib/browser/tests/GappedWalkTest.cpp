// The MIB browser's "Browse Result" window on tables that lack objects, as real agents' tables do
// (snmpsimd in the test's private network namespace): Info and Table View list every row any
// column holds, as snmpwalk lists the table, with the cells a column lacks unknown, and the walk
// ends with "Query OK".
#include "BrowseIfTable.h"

#include <mib/appwindows/testing/GappedTables.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/browser/ui/BrowserMainForm.h>
#include <mib/snmptools/query/QueryForm.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace snmpquery;
using namespace std::chrono_literals;

namespace {

using appwindows::testing::Installation;
using maskell::TMainForm;
namespace pt = plat::testing;

// A style that keeps 40 more pixels beside a list cell's text than the one it stands for.
class RoomyCells : public QProxyStyle {
public:
    explicit RoomyCells(const QString& base) : QProxyStyle(QStyleFactory::create(base)) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        return type == CT_ItemViewItem ? s + QSize(40, 0) : s;
    }
};

TEST(BrowseGappedTable, EveryRowAnyColumnHoldsIsListed)
{
    pt::ensureApplication();
    Installation inst;
    maskell::testing::StoreIfMib(inst);
    const appwindows::testing::GappedTablesAgent agent("127.0.0.1:161");

    for (const auto& table : appwindows::testing::kGappedTables) {
        const std::vector<std::string> walked = agent.Walk(table.community);
        ASSERT_FALSE(walked.empty()) << table.name;
        for (const int view : {0, 1}) {
            SCOPED_TRACE(std::string(table.name) + (view ? ", Table View" : ", Info"));
            pt::ScriptedResponder responder;
            TMainForm main({"127.0.0.1", table.community, "private", "none.txt"});
            main.showForm();
            QPointer<Tbrowser_form> w = maskell::testing::BrowseIfTable(main, view == 1);
            ASSERT_TRUE(w);
            // Its first query waits a minute for each answer (the installation's): the test is
            // not about time-outs.
            ASSERT_TRUE(pt::processEventsUntil([&] { return w->queryState() != Tbrowser_form::Busy; }, 300s));
            EXPECT_EQ("Query OK", w->status(3));
            EXPECT_EQ(std::vector<std::string>{},
                      appwindows::testing::DifferencesFromWalk(*w->ListView1, view == 1, walked));
            if (view == 1 && std::string(table.community) == "ragged")
                EXPECT_TRUE(pt::grabToPng(*w, pt::outputDir() + "/maskell-ragged-table.png"));
            EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
            w->closeForm();
            pt::processEvents(20);
        }
    }

    // A desktop style whose list cells keep more room beside their texts: the Table View's
    // columns are as wide as the style makes its cells.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(new RoomyCells(style));
    {
        pt::ScriptedResponder responder;
        TMainForm main({"127.0.0.1", "ragged", "private", "none.txt"});
        main.showForm();
        QPointer<Tbrowser_form> w = maskell::testing::BrowseIfTable(main, true);
        ASSERT_TRUE(w);
        ASSERT_TRUE(pt::processEventsUntil([&] { return w->queryState() != Tbrowser_form::Busy; }, 300s));
        ASSERT_EQ("Query OK", w->status(3));
        EXPECT_EQ(std::vector<std::string>{}, pt::geometryFaults(*w));
        EXPECT_TRUE(pt::grabToPng(*w, pt::outputDir() + "/maskell-table-roomy-cells.png"));
        w->closeForm();
        pt::processEvents(20);
    }
    QApplication::setStyle(style);
}

} // namespace
