// The main window's VLAN and Monitor menu commands: each opens its form modally, owned by the
// application, and frees it when it closes.
#include "Macvlan.h"
#include "Main.h"
#include "Panel.h"
#include "Portstatistics.h"
#include "Portvlan.h"
#include "Q802vlan.h"
#include "Vlanmode.h"

namespace vsm7421g {

namespace {

template <typename Form, typename... Args>
void showModalForm(Args... args)
{
    auto* form = new Form(nullptr, args...);
    form->showModal();
    delete form;
}

} // namespace

void TMainForm::CM_VLANModeSettingClick()
{
    ShowSettingsForm<TVLANModeForm>(nullptr, this);
}

void TMainForm::CM_MACBasedVLANsClick()
{
    ShowSettingsForm<TMACVLANForm>(nullptr, this);
}

void TMainForm::CM_IEEE8021QVLANsClick()
{
    ShowSettingsForm<TQ802VLANForm>(nullptr, this);
}

void TMainForm::CM_PortBasedVLANsClick()
{
    ShowSettingsForm<TPortVLANForm>(nullptr, this);
}

template <typename Form>
void TMainForm::openStatistics()
{
    if (!requireSelectedPort())
        return;
    TPortButton* port = Panel->PressedPort();
    showModalForm<Form>(port->GroupIndex, port->Tag);
}

void TMainForm::CM_PortTrafficClick()
{
    openStatistics<TPortTrafficForm>();
}

void TMainForm::CM_PortPacketClick()
{
    openStatistics<TPortPacketForm>();
}

void TMainForm::CM_PortErrorClick()
{
    openStatistics<TPortErrorForm>();
}

} // namespace vsm7421g
