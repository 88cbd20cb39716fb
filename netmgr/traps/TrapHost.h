#pragma once
// What the trap receiver, the trap list pane's commands and the trap mail dialogs need of the main
// window. The main window's side is made in netmgr/app/MainWindowTraps.cpp, so the traps' code
// depends on these calls only.
#include "TrapMail.h"

#include <functional>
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
    // The trap socket can be read.
    virtual void OnTrapSocket() = 0;
    // The trap mail settings dialogs.
    virtual void TrapMailSMTPSetting1Click() = 0;
    virtual void TrapMailSetting1Click() = 0;
};

// The trap mail dialogs (TrapMailForms.h).
class TrapMailHost {
public:
    virtual ~TrapMailHost() = default;
    // The folder of Mail.ini and TrapMailList.ini.
    virtual std::string ResourcePath() const = 0;
    virtual void SetStatusText(int panel, const std::string& text) = 0;
    // The SMTP settings just saved: the main window sends with them from now on.
    virtual void SetSmtp(const trapmail::SmtpSettings& settings) = 0;
    // Sends the pending body with a closing line; with `queue`, after a send that is running.
    virtual void SendTrapMail(const std::string& subjectSuffix, const std::string& bodySuffix, bool queue,
                              std::function<void()> finished) = 0;
    // The rules just saved turned the interval or the daily mail off.
    virtual void StopIntervalMail() = 0;
    virtual void StopScheduleMail() = 0;
    // Reads TrapMailList.ini again.
    virtual void ReadTrapMailList() = 0;
};

} // namespace netmgr
