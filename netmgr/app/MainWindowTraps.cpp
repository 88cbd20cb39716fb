// The trap receiver inside the network manager's main window: the main window's trap page and menus
// as the receiver's host, the receiver made on it, and the trap mail dialogs opened on the main
// window's trap mail service.
#include "MainForm.h"

#include <netmgr/traps/TrapMailForms.h>
#include <netmgr/traps/TrapReceiver.h>
#include <netmgr/traps/TrapTexts.h>

namespace netmgr {

void TmainForm::OnNewTrap(const CTrapData& record)
{
    TrapMail->OnNewTrap(record.OidText, record.SourceIp, record.TrapType, record.TrapName);
}

void TmainForm::TrapMailSMTPSetting1Click()
{
    TSMTPSettingForm form(nullptr, *TrapMail, ResourcePath);
    form.showModal();
}

void TmainForm::TrapMailSetting1Click()
{
    TTrapMailSetingForm form(nullptr, *TrapMail, ResourcePath);
    form.showModal();
}

namespace {

class MainWindowTrapHost : public TrapReceiverHost {
public:
    explicit MainWindowTrapHost(TmainForm& main) : main_(main) {}

    QWidget* Window() override { return &main_; }
    plat::ListView* TrapList() const override { return main_.TrapListView; }
    QTabWidget* BottomPages() const override { return main_.PageControl1; }
    QAction* Item(const std::string& name) const override { return main_.Item(name); }
    void AddMessage(const std::string& text) override { main_.AddMessage(text); }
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

std::unique_ptr<TTrapReceiver> TmainForm::NewTrapReceiver()
{
    auto receiver = std::make_unique<MainWindowTrapd>(*this);
    receiver->OnNewTrap = [this](const CTrapData& record) { OnNewTrap(record); };
    receiver->OnNewTrapsTold = [this] { TrapMail->SyncUnsent(); };
    return receiver;
}

} // namespace netmgr
