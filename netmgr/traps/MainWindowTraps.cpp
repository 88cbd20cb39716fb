// The trap receiver inside the network manager's main window: the main window's trap page, menus
// and trap mail as the receiver's host, and the factory the main window creates the receiver with.
#include "TrapReceiver.h"

#include <netmgr/core/ui/MainForm.h>

namespace netmgr {

namespace {

class MainWindowTrapHost : public TrapReceiverHost {
public:
    explicit MainWindowTrapHost(TmainForm& main) : main_(main) {}

    QWidget* Window() override { return &main_; }
    plat::ListView* TrapList() const override { return main_.TrapListView; }
    QTabWidget* BottomPages() const override { return main_.PageControl1; }
    QAction* Item(const std::string& name) const override { return main_.Item(name); }
    void AddMessage(const std::string& text) override { main_.AddMessage(text); }
    void OnTrapSocket() override { main_.OnTrapSocket(); }
    void TrapMailSMTPSetting1Click() override { main_.TrapMailSMTPSetting1Click(); }
    void TrapMailSetting1Click() override { main_.TrapMailSetting1Click(); }

private:
    TmainForm& main_;
};

// The host is made before the receiver, which uses it from its constructor on.
struct TrapHostHolder {
    MainWindowTrapHost OwnedHost;
};

class MainWindowTrapd : private TrapHostHolder, public CTrapd {
public:
    explicit MainWindowTrapd(TmainForm& main) : TrapHostHolder{MainWindowTrapHost(main)}, CTrapd(OwnedHost) {}
};

} // namespace

void RegisterTraps()
{
    PaneFactory factory = GetPaneFactory();
    factory.CreateTrapReceiver = [](TmainForm& main) -> TTrapReceiver* {
        auto* receiver = new MainWindowTrapd(main);
        receiver->CallbackOwner = &main;
        receiver->Callback = [](void* owner, CTrapData& record) { static_cast<TmainForm*>(owner)->OnNewTrap(record); };
        return receiver;
    };
    SetPaneFactory(factory);
}

} // namespace netmgr
