#pragma once
// The main window as the trap mail dialogs' host (made where a dialog is opened).
#include <netmgr/traps/TrapHost.h>

namespace netmgr {

class TmainForm;

class MainWindowMailHost : public TrapMailHost {
public:
    explicit MainWindowMailHost(TmainForm& main) : main_(main) {}

    std::string ResourcePath() const override;
    void SetStatusText(int panel, const std::string& text) override;
    void SetSmtp(const trapmail::SmtpSettings& settings) override;
    void SendTrapMail(const std::string& subjectSuffix, const std::string& bodySuffix, bool queue,
                      std::function<void()> finished) override;
    void StopIntervalMail() override;
    void StopScheduleMail() override;
    void ReadTrapMailList() override;

private:
    TmainForm& main_;
};

} // namespace netmgr
