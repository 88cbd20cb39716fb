#pragma once
// The main window with the discovery engine, started as a user starts it, for the engine's tests.
#include "ProbeSupport.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/discovery/AutoDiscover.h>
#include <netmgr/discovery/DiscoverEngine.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAction>
#include <QListWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace probetest {

// Shows the window (with the real discovery engine, without the trap receiver and the map windows)
// and runs its first activation; the start-up dialog runs inside `responder`, which must have the
// steps of the questions start-up asks queued before it.
inline std::unique_ptr<netmgr::TmainForm> StartMainWindow(plat::db::Database& db,
                                                          plat::testing::ScriptedResponder& responder)
{
    responder.onModal([](QWidget&) {}, "FindWaitingForm");
    auto form =
        std::make_unique<netmgr::TmainForm>(db, netmgr::MainWindowParts{.TrapReceiver = false, .MapWindows = false});
    form->resize(1000, 650);
    form->showForm();
    form->FormActivate();
    return form;
}

// Tests of the main window with the discovery engine on the probes' network.
class EngineWindowTest : public ProbeNetworkTest {
protected:
    void TearDown() override { plat::disableManualClock(); }
    // The main window on the installation, on the manual clock, started as a user starts it.
    std::unique_ptr<netmgr::TmainForm> Start(netmgrtest::Installation& inst)
    {
        plat::enableManualClock();
        plat::testing::ScriptedResponder r;
        return StartMainWindow(inst.db, r);
    }
};

inline netmgr::discovery::TF_DiscoverEngine* EngineOf(netmgr::TmainForm& form)
{
    return dynamic_cast<netmgr::discovery::TF_DiscoverEngine*>(form.F_Discover);
}

inline std::vector<std::string> PaneLines(QListWidget* pane)
{
    std::vector<std::string> lines;
    for (int i = 0; i < pane->count(); ++i)
        lines.push_back(pane->item(i)->text().toStdString());
    return lines;
}

// A whole file, read as text.
inline std::string ReadAll(const std::string& path)
{
    std::string content;
    EXPECT_TRUE(plat::readFile(path, content)) << path;
    return content;
}

template <typename T>
T& As(QWidget& w)
{
    return dynamic_cast<T&>(w);
}

// The rows of a report list: the caption, then the sub-items.
inline std::vector<std::vector<std::string>> Rows(plat::ListView* view)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < view->items().count(); ++i) {
        plat::ListItem* item = view->items().item(i);
        std::vector<std::string> row{item->caption()};
        for (const std::string& s : item->subItems())
            row.push_back(s);
        rows.push_back(row);
    }
    return rows;
}

// The Discover dialog opened from the menu; `action` runs while it is up, Exit closes it.
inline void OpenDiscover(plat::testing::ScriptedResponder& r, netmgr::TmainForm& form,
                         const std::function<void(netmgr::discovery::TForm_AutoDiscover&)>& action)
{
    bool ran = false;
    r.onModal(
        [&](QWidget& w) {
            ran = true;
            action(As<netmgr::discovery::TForm_AutoDiscover>(w));
            if (w.isVisible())
                plat::testing::clickButton(w, "Exit");
        },
        "Form_AutoDiscover");
    form.Item("Discover")->trigger();
    EXPECT_TRUE(ran);
}

// The dialog's listed addresses with the description beside each.
inline std::map<std::string, std::string> Descriptions(netmgr::discovery::TForm_AutoDiscover& d)
{
    std::map<std::string, std::string> out;
    for (const auto& row : Rows(d.ListView1))
        out[row.at(1)] = row.at(2);
    return out;
}

} // namespace probetest
