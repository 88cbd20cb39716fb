// Under a window manager (openbox on an X server of the test's own, of a desktop's size and of
// 1024 x 768), every top-level window of the network manager opened from the main window at its
// start position lies inside the screen's available area once the manager has placed it, clear of
// the main window's title and menu bar; the main window itself too. The windows are opened as a
// user opens them, from the menus with the root, a domain or a device selected.
#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <plat/Form.h>
#include <plat/Paths.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The run on the X server (its platform chosen for the child by the test that starts it).
bool OnX()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::string(platform) == "xcb";
}

// A window once the manager has placed it: its name, and where it is not inside the screen.
struct Placed {
    std::string window;
    std::string fault;
};

Placed Check(QWidget& w)
{
    const ::testing::AssertionResult settled = plat::testing::waitForPlacement(w);
    std::string fault = plat::testing::placementFault(w);
    if (!settled)
        fault += std::string(" (") + settled.message() + ")";
    return {w.objectName().toStdString(), fault};
}

void Close(QWidget& w)
{
    if (auto* form = qobject_cast<plat::Form*>(&w))
        form->closeForm();
    else
        w.close();
}

std::set<QWidget*> ShownWindows()
{
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            out.insert(w);
    return out;
}

plat::TreeNode* NodeWithText(netmgr::TmainForm& form, const std::string& text)
{
    plat::TreeView* tree = form.TreeViewForm->Tree();
    for (int i = 0; i < tree->items().count(); ++i)
        if (tree->items().item(i)->text() == text)
            return tree->items().item(i);
    return nullptr;
}

// The main window on the installation as the program starts it: where the main window's design
// puts it, the start-up dialog closing itself as soon as the tree is built.
std::unique_ptr<netmgr::TmainForm> StartAsTheProgramDoes(netmgrtest::Installation& inst)
{
    plat::testing::ScriptedResponder r;
    r.onModal([](QWidget&) {}, "FindWaitingForm");
    auto form = std::make_unique<netmgr::TmainForm>(inst.db, netmgr::MainWindowParts{.MapWindows = false});
    form->showForm();
    form->FormActivate();
    return form;
}

// Runs the test `filter` of this program in a child on an X server of `size` with openbox; it
// passes.
void RunOnDesktop(const std::string& log, const std::string& filter, orvtest::DesktopSize size)
{
    const auto child =
        orvtest::runOnDesktop(plat::testing::outputDir() + "/" + log, plat::programPath(), filter, {}, size);
    EXPECT_EQ(0, child.exitCode) << child.out << child.err;
    EXPECT_NE(std::string::npos, child.out.find("[  PASSED  ] 1 test")) << child.out;
}

} // namespace

// Run in a child on the X server by the next test.
TEST(NetmgrWindows, OpenInsideTheScreenUnderAWindowManager)
{
    if (!OnX())
        GTEST_SKIP() << "runs on the X server of NetmgrWindows.OnAnXServerWithAWindowManager";
    plat::testing::ensureApplication();
    ASSERT_TRUE(plat::testing::waitForWindowManager()) << "no window manager announced itself";
    netmgrtest::Installation inst;
    // A trap module, without which the trap editor has nothing to show and does not open.
    plat::makeDirs(inst.root.file("conf/traps"));
    inst.root.write("conf/traps/port.trf", "TRAP_MODULE PortTraps {\r\nOBJECT_ID { 1.3.6.1.4.1.32473 }\r\n"
                                           "\tINSTANCE 5 {\r\n\t}\r\n}\r\nENDOF_MODULE\r\n");
    netmgrtest::RebuildDomains(inst.db);
    netmgrtest::AddDomain(inst.db, 6, "192.168.77.0", 2);
    netmgrtest::AddDevice(inst.db, 1, "core", "192.168.77.11", 1, 6);
    std::vector<Placed> placed;
    std::unique_ptr<netmgr::TmainForm> form = StartAsTheProgramDoes(inst);
    placed.push_back(Check(*form));

    struct Step {
        const char* select; // the tree node selected first (none: as it is)
        const char* item;   // the menu item
    };
    const Step steps[] = {
        {nullptr, "Discover"},
        {nullptr, "View1"},
        {nullptr, "Repolling1"},
        {nullptr, "CommConfig1"},
        {nullptr, "a1"},
        {nullptr, "TrapEditor2"},
        {nullptr, "TrapViewProperties2"},
        {nullptr, "TrapViewFilters2"},
        // The trap mail settings: from the trap list's pop-up menu (System's items stay disabled).
        {nullptr, "TrapMailSMTPSetting2"},
        {nullptr, "TrapMailSetting2"},
        {"192.168.77.0", "BasicInfomation1"},
        {"192.168.77.0", "AddSubDomain2"},
        {"192.168.77.0", "AddDevice2"},
        {"192.168.77.0", "Topology2"},
        {"192.168.77.0", "F1"},
        {"core", "BasicInformation1"},
        {"core", "AddModify1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        if (step.select) {
            plat::TreeNode* node = NodeWithText(*form, step.select);
            ASSERT_NE(nullptr, node) << step.select;
            netmgrtest::ClickTreeNode(*form, node);
        }
        QAction* item = form->Item(step.item);
        ASSERT_NE(nullptr, item);
        ASSERT_TRUE(item->isEnabled());
        const std::set<QWidget*> before = ShownWindows();
        const size_t count = placed.size();
        plat::testing::ScriptedResponder r;
        r.onModal([&](QWidget& w) {
            placed.push_back(Check(w));
            Close(w);
        });
        item->trigger();
        if (placed.size() == count) {
            // Not modal: the window that came.
            for (QWidget* w : ShownWindows())
                if (!before.count(w)) {
                    placed.push_back(Check(*w));
                    Close(*w);
                }
        }
        EXPECT_EQ(count + 1, placed.size()) << "one window opened";
        plat::testing::processEvents(50);
    }
    std::vector<std::string> faults, names;
    for (const Placed& p : placed) {
        names.push_back(p.window);
        if (!p.fault.empty())
            faults.push_back(p.window + ": " + p.fault);
    }
    EXPECT_EQ(std::vector<std::string>{}, faults) << ::testing::PrintToString(names);
    for (const char* window : {"mainForm", "Form_AutoDiscover", "TreeBasicInformationForm", "DomainBasicInfomationForm",
                               "DeviceBasicInformationForm", "FindDeviceInTreeForm", "NewDeviceForm", "trapEditForm",
                               "TrapProperties_Form", "Form_Filter2", "SMTPSettingForm", "TrapMailSetingForm"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), window)) << window;
    form->closeForm();
}

TEST(NetmgrWindows, OnAnXServerWithAWindowManager)
{
    if (OnX())
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    // A desktop's screen, and one of 1024 x 768, where the main window as designed is wider than
    // the screen.
    for (const orvtest::DesktopSize size : {orvtest::DesktopSize{1280, 1000}, orvtest::DesktopSize{1024, 768}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        RunOnDesktop("netmgr-windows-xvfb.log", "NetmgrWindows.OpenInsideTheScreen*", size);
    }
}

// Run in a child on the X server by the next test: the main window as it starts on a screen of
// 1600 x 1000. Its status bar is the last thing in its client area and shows whole; every part of
// the window lies inside the client area, so that what shows below the status bar is the window
// manager's frame (openbox's handle with its two grips), none of the program's. The screen is kept
// as netmgr-main-window-1600x1000.png in the test output to look at.
TEST(NetmgrWindows, StatusBarEndsTheClientAreaWhole)
{
    if (!OnX())
        GTEST_SKIP() << "runs on the X server of NetmgrWindows.MainWindowAtDesktopSize";
    plat::testing::ensureApplication();
    ASSERT_TRUE(plat::testing::waitForWindowManager()) << "no window manager announced itself";
    netmgrtest::Installation inst;
    netmgrtest::RebuildDomains(inst.db);
    std::unique_ptr<netmgr::TmainForm> form = StartAsTheProgramDoes(inst);
    ASSERT_TRUE(plat::testing::waitForPlacement(*form));
    plat::testing::processEvents(100);
    auto* bar = form->findChild<QWidget*>("StatusBar1");
    ASSERT_NE(nullptr, bar);
    const QRect inWindow(bar->mapTo(form.get(), QPoint(0, 0)), bar->size());
    EXPECT_EQ(form->height(), inWindow.bottom() + 1) << "nothing of the window lies below its status bar";
    EXPECT_GE(bar->height(), bar->sizeHint().height()) << "the status bar has its whole height";
    EXPECT_EQ(QRegion(bar->rect()), bar->visibleRegion()) << "every pixel of the status bar shows";
    for (QWidget* part : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (part->isVisible() && !part->isWindow())
            EXPECT_TRUE(form->rect().contains(part->geometry()))
                << part->objectName().toStdString() << " lies outside the client area";
    // What lies below the client area is the frame's: the frame encloses the client area, and the
    // client area ends at the status bar.
    const QRect frame = plat::testing::frameOnScreen(*form);
    const QRect client = form->geometry();
    EXPECT_TRUE(frame.contains(client));
    EXPECT_LE(frame.bottom() - client.bottom(), 8) << "the frame's foot is a window manager's handle";
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString(plat::testing::outputDir() + "/netmgr-main-window-1600x1000.png"), "PNG");
    form->closeForm();
}

TEST(NetmgrWindows, MainWindowAtDesktopSize)
{
    if (OnX())
        GTEST_SKIP() << "this is the run on the X server";
    if (!orvtest::XServer::available(true))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    RunOnDesktop("netmgr-main-window-xvfb.log", "NetmgrWindows.StatusBarEndsTheClientAreaWhole", {1600, 1000});
}
