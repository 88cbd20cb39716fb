#pragma once
// What the trap receiver and the trap list pane's commands need of the main window. The main
// window's side is made in netmgr/app/MainWindowTraps.cpp, so the receiver depends on these calls
// only.
#include <string>

class QAction;
class QTabWidget;
class QWidget;

namespace plat {
class ListView;
} // namespace plat

namespace netmgr {

class TrapReceiverHost {
public:
    virtual ~TrapReceiverHost() = default;
    // The window the trap dialogs and details windows belong to.
    virtual QWidget* Window() = 0;
    // The "Traps" page's list, and the bottom pages it is the second of.
    virtual plat::ListView* TrapList() const = 0;
    virtual QTabWidget* BottomPages() const = 0;
    // A menu item or tool button of the main window by its item name; null for an unknown name.
    virtual QAction* Item(const std::string& name) const = 0;
    // A line at the top of the message pane.
    virtual void AddMessage(const std::string& text) = 0;
    // The trap mail settings dialogs.
    virtual void TrapMailSMTPSetting1Click() = 0;
    virtual void TrapMailSetting1Click() = 0;
};

// Lays out a list as the receiver fills and sorts it: a report, whole rows selected, the columns
// "Time", "Receive From" and "Trap Messages" (which takes what the pane has beside the first two).
// The host's trap list is made with it.
void LayOutTrapList(plat::ListView& list);

} // namespace netmgr
