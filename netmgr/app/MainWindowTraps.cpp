// The trap receiver inside the network manager's main window: the main window's trap page, menus
// and trap mail as the receiver's and the mail dialogs' host, and the receiver made on it.
#include "MainWindowTraps.h"

#include "MainForm.h"

#include <netmgr/traps/TrapMailForms.h>
#include <netmgr/traps/TrapReceiver.h>
#include <netmgr/traps/TrapTexts.h>

namespace netmgr {

std::string MainWindowMailHost::ResourcePath() const
{
    return main_.ResourcePath;
}

void MainWindowMailHost::SetStatusText(int panel, const std::string& text)
{
    main_.SetStatusText(panel, text);
}

void MainWindowMailHost::SetSmtp(const trapmail::SmtpSettings& settings)
{
    main_.TrapMail->Smtp = settings;
}

void MainWindowMailHost::SendTrapMail(const std::string& subjectSuffix, const std::string& bodySuffix, bool queue,
                                      std::function<void()> finished)
{
    main_.TrapMail->SendTrapMail(subjectSuffix, bodySuffix, queue, std::move(finished));
}

void MainWindowMailHost::StopIntervalMail()
{
    main_.TrapMail->StopIntervalMail();
}

void MainWindowMailHost::StopScheduleMail()
{
    main_.TrapMail->StopScheduleMail();
}

void MainWindowMailHost::ReadTrapMailList()
{
    main_.ReadTrapMailList();
}

void TmainForm::OnNewTrap(const CTrapData& record)
{
    TrapMail->OnNewTrap(record.OidText, record.SourceIp, record.TrapType);
}

void TmainForm::TrapMailSMTPSetting1Click()
{
    MainWindowMailHost host(*this);
    TSMTPSettingForm form(nullptr, host);
    form.showModal();
}

void TmainForm::TrapMailSetting1Click()
{
    MainWindowMailHost host(*this);
    TTrapMailSetingForm form(nullptr, host);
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

std::unique_ptr<TTrapReceiver> TmainForm::NewTrapReceiver()
{
    auto receiver = std::make_unique<MainWindowTrapd>(*this);
    receiver->CallbackOwner = this;
    receiver->Callback = [](void* owner, CTrapData& record) { static_cast<TmainForm*>(owner)->OnNewTrap(record); };
    return receiver;
}

} // namespace netmgr
