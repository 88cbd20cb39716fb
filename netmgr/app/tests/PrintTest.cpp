// System > "Print": panes and map windows as pictures, the message and trap lists as text, all to
// the PDF file ORV_PRINT_PDF names.
#include "TestInstallation.h"

#include <netmgr/app/MainForm.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QListWidget>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace netmgr;
using plat::testing::ScriptedResponder;

namespace {

// The device row goes in before any Window exists, because Window starts the form on this same db.
struct Installation : netmgrtest::Installation {
    Installation()
    {
        netmgrtest::SetPath("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
                            root.file("bin") + ";");
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                   "(1, 167772161, 0, 1, 'core', '1.3.6.1.4.1.32473.1')");
    }
};

// Takes its database from the Installation, so a test declares the Installation first and it is
// destroyed last.
struct Window : netmgrtest::StandInWindow {
    explicit Window(Installation& inst) : StandInWindow(inst.db)
    {
        EXPECT_EQ(startUnexpected, std::vector<std::string>{});
    }
    // Menu items are found by object name, not by caption; the name must exist in the form, since
    // the result is used directly.
    void trigger(const char* item) { form->findChild<QAction*>(item)->trigger(); }
    std::string status() { return form->StatusBar1->panel(0)->text(); }
};

// Directs printing to one file for the length of a block. The destructor unsets the variable
// instead of restoring an earlier value, so these objects are used one after another, never
// nested.
struct PdfOut {
    std::string file;
    // Any earlier file is removed first, so a file found afterwards was written by the print under
    // test.
    explicit PdfOut(const std::string& path) : file(path)
    {
        ::unlink(file.c_str());
        setenv("ORV_PRINT_PDF", file.c_str(), 1);
    }
    ~PdfOut() { unsetenv("ORV_PRINT_PDF"); }
    std::string text() { return orvtest::run({"pdftotext", "-layout", file, "-"}).out; }
    // Reads the count from pdfinfo's "Pages:" line. The label is 6 characters long, so at + 6 is
    // just past the colon, and atoi skips the blanks before the number. Without that line the
    // result is 0, so expecting 1 page also fails when no PDF was written.
    int pages()
    {
        const std::string info = orvtest::run({"pdfinfo", file}).out;
        const auto at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
    }
};

void Fill(plat::ListView& traps, const std::vector<std::vector<std::string>>& rows)
{
    traps.items().clear();
    for (const auto& r : rows) {
        plat::ListItem* item = traps.items().add();
        item->setCaption(r[0]);
        item->setSubItems({r.begin() + 1, r.end()});
    }
}

} // namespace

TEST(Print, TrapListTextHasTheHeaderAndTheRowsOwnTabs)
{
    plat::testing::ensureApplication();
    Installation inst;
    Window w(inst);
    // "Time" is followed by two tabs, while row cells are followed by one each. A row with two
    // cells ends after its second tab, with nothing added for the absent third column, and an
    // empty list gives the header alone.
    const std::string header = "Time\t\tReceive From\tTrap Messages\t\n";
    const struct {
        std::vector<std::vector<std::string>> rows;
        std::string text;
    } cases[] = {
        {{}, header},
        {{{"10:15:30", "10.0.0.1", "Link Down"}, {"10:15:31", "10.0.0.2", "Cold Start"}, {"10:15:32", "10.0.0.3"}},
         header + "10:15:30\t10.0.0.1\tLink Down\t\n10:15:31\t10.0.0.2\tCold Start\t\n10:15:32\t10.0.0.3\t\n"},
    };
    for (const auto& c : cases) {
        Fill(*w.form->TrapListView, c.rows);
        EXPECT_EQ(TmainForm::TrapPrintText(*w.form->TrapListView), c.text);
    }
}

TEST(Print, ListsAsTextAndPanesAsPictures)
{
    plat::testing::ensureApplication();
    Installation inst;
    Window w(inst);
    {
        PdfOut pdf(inst.root.file("traps.pdf"));
        Fill(*w.form->TrapListView, {{"10:15:30", "10.0.0.1", "Link Down"},
                                     {"10:15:31", "10.0.0.2", "Cold Start"},
                                     {"10:15:32", "10.0.0.3", "Warm Start"}});
        w.trigger("TrapMessage1");
        EXPECT_EQ(w.status(), "Trap Print Completed");
        const std::string text = pdf.text();
        // The words are looked up one by one because pdftotext lays columns out with spaces, so
        // the list's tabs can't be compared here.
        for (const char* t : {"Time", "Receive From", "Trap Messages", "Link Down", "Cold Start", "Warm Start"})
            EXPECT_NE(text.find(t), std::string::npos) << t << " in " << text;
    }
    {
        // An empty message list still prints.
        PdfOut pdf(inst.root.file("messages.pdf"));
        w.form->msgList->clear();
        w.trigger("Messages3");
        EXPECT_EQ(w.status(), "Message Print Completed");
        EXPECT_TRUE(plat::fileExists(pdf.file));
    }
    {
        // A long message list runs on over several pages, every line printed.
        PdfOut pdf(inst.root.file("long.pdf"));
        for (int i = 0; i < 300; ++i)
            w.form->msgList->addItem(QString("message line %1").arg(i));
        w.trigger("Messages3");
        EXPECT_GT(pdf.pages(), 1);
        const std::string text = pdf.text();
        EXPECT_NE(text.find("message line 0"), std::string::npos);
        EXPECT_NE(text.find("message line 299"), std::string::npos);
        w.form->msgList->clear();
    }
    {
        PdfOut pdf(inst.root.file("tree.pdf"));
        w.form->SetStatusText(0, "");
        w.trigger("TreeView2");
        EXPECT_EQ(w.status(), "Tree View Print Completed");
        EXPECT_EQ(pdf.pages(), 1);
    }
    {
        // "Topology" prints the active map window, never the list pane.
        PdfOut pdf(inst.root.file("topology.pdf"));
        // Clears the previous block's completion text, which would otherwise still be there when
        // the status is expected to be empty.
        w.form->SetStatusText(0, "");
        w.form->EnsureListPane()->show();
        w.form->MdiArea->setActiveSubWindow(w.form->MdiArea->subWindowList().front());
        w.trigger("Topology1");
        EXPECT_EQ(w.status(), "");
        EXPECT_FALSE(plat::fileExists(pdf.file));
        auto* map = new plat::Form;
        map->setObjectName("TopologyForm");
        map->setMdiParent(w.form->MdiArea);
        map->show();
        // subWindowList() is in creation order by default, so back() is the map just added, as
        // front() was the oldest window.
        w.form->MdiArea->setActiveSubWindow(w.form->MdiArea->subWindowList().back());
        w.trigger("Topology1");
        EXPECT_EQ(w.status(), "Topology Print Completed");
        EXPECT_EQ(pdf.pages(), 1);
        map->close();
    }
    {
        // A printer that cannot be opened: the list print's error, the pane print silent.
        PdfOut pdf(inst.root.file("missing/folder/out.pdf"));
        w.form->SetStatusText(0, "");
        ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Print Messages Error!");
        w.trigger("Messages3");
        w.trigger("TreeView2");
        // Two prints but one message: the tree print added none, and the empty status shows that
        // neither reported completion.
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{"Print Messages Error!"});
        EXPECT_EQ(w.status(), "");
    }
}
