#include "SettingsForm.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>

#include <QPlainTextEdit>
#include <QPushButton>

namespace modules {

TSettingsForm::TSettingsForm(const char* name, const FormSpec& spec, const std::string& caption,
                             plat::CloseAction closeAction)
    : plat::Form(nullptr)
{
    setObjectName(name);
    setBorderStyle(plat::bsSingle);
    setPosition(plat::poOwnerFormCenter);
    // The controls' close hooks, added after this handler, wait for them before the form goes.
    OnClose = [closeAction](QObject*, plat::CloseAction& action) { action = closeAction; };
    Built = BuildForm(this, spec);
    setCaption(caption);
}

TSettingsForm::TSettingsForm(QWidget* owner, const char* name) : plat::Form(owner)
{
    setObjectName(name);
    setBorderStyle(plat::bsDialog);
    // Over the window that opens it (the screen's centre when none is shown).
    setPosition(plat::poOwnerFormCenter);
}

void TSettingsForm::build(const FormSpec& spec, const std::vector<uint8_t>* portsPresent)
{
    Built = BuildForm(this, spec, {}, portsPresent);
}

QPushButton* TSettingsForm::Button(const std::string& name) const
{
    return widget<QPushButton>(name);
}

devlib::CvSnmpOIDsListviewControl* TSettingsForm::ListControl(const std::string& name) const
{
    return control<devlib::CvSnmpOIDsListviewControl>(name);
}

QWidget* TSettingsForm::StatusPanel() const
{
    for (const auto& [name, w] : Built.widgets)
        if (auto* bar = qobject_cast<plat::StatusBar*>(w))
            return bar->panel(0);
    return nullptr;
}

std::string TSettingsForm::StatusText() const
{
    for (const auto& [name, w] : Built.widgets) {
        if (auto* bar = qobject_cast<plat::StatusBar*>(w))
            return bar->panel(0)->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            return memo->toPlainText().toStdString();
    }
    return {};
}

void TSettingsForm::onClick(const std::string& button, std::function<void()> handler)
{
    // One click: a page the handler tries to write again says its refusal once.
    if (QPushButton* b = Button(button))
        QObject::connect(b, &QPushButton::clicked, this, [this, handler = std::move(handler)] {
            devlib::CvClickScope click(this);
            handler();
        });
}

} // namespace modules
