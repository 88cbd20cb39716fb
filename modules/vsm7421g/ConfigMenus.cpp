/*
 * Links the Configuration menu to the settings forms and lists the descriptor tables behind them.
 * The two functions do not depend on each other: one wires menu items by name to form types, the
 * other returns a table list for callers to go through. A new form therefore needs an entry in
 * both.
 */
#include "ConfigMenus.h"

#include "Bridgeconfig.h"
#include "Forwarding.h"
#include "Igmpconfig.h"
#include "Ipconfig.h"
#include "SwitchSettingsForm.h"
#include "SwitchWindow.h"
#include "Systemconfig.h"
#include "Trunkingconfig.h"

#include <QAction>

namespace vsm7421g {

namespace {

// The form type is given explicitly at each call, since no argument carries it. An item name the
// window does not know yields no connection and no error.
template <typename T>
void connectForm(TSwitchWindow* window, QObject* context, const char* item)
{
    // Forms opened from the main menu belong to the application.
    if (QAction* a = window->Menu(item))
        QObject::connect(a, &QAction::triggered, context, [window] { ShowSettingsForm<T>(nullptr, window); });
}

} // namespace

// The strings must equal the menu items' names exactly, because a mismatch only leaves that item
// without an action.
void ConnectConfigurationMenus(TSwitchWindow* window, QObject* context)
{
    connectForm<TSystemConfigForm>(window, context, "CM_System");
    connectForm<TIPConfigForm>(window, context, "CM_TCPIP");
    connectForm<TTrapReceiversForm>(window, context, "CM_TrapReceivers");
    connectForm<TBridgeConfigForm>(window, context, "CM_Bridge");
    connectForm<TTrunkingConfigForm>(window, context, "CM_Trunking");
    connectForm<TMirroringConfigForm>(window, context, "CM_Mirroring");
    connectForm<TIGMPConfigForm>(window, context, "CM_IGMPFiltering");
    connectForm<TForwardingForm>(window, context, "CM_Forwarding");
    connectForm<TMACFilteringForm>(window, context, "CM_MACFiltering");
}

std::vector<modules::ModuleTable> ConfigurationTables()
{
    using modules::TableReach;
    // The reach must agree with how the form reads the table: StpParameterOIDs is read with
    // CV_FLAG_SCALAR0 and listed as Scalar, StpPortOIDs is read in table mode and listed as
    // Column.
    return {{"SystemGroupOIDs", SystemGroupOIDs, TableReach::Scalar},
            {"AgentInfoOIDs", AgentInfoOIDs, TableReach::Scalar},
            {"DeviceInfoOIDs", DeviceInfoOIDs, TableReach::Scalar},
            {"TrapEnableOIDs", TrapEnableOIDs, TableReach::Scalar},
            {"MibCapabilityOIDs", MibCapabilityOIDs, TableReach::Column},
            {"DownloadOIDs", DownloadOIDs, TableReach::Scalar},
            {"IPInterfaceOIDs", IPInterfaceOIDs, TableReach::Column},
            {"BootPServerOIDs", BootPServerOIDs, TableReach::Scalar},
            {"TrapReceiverOIDs", TrapReceiverOIDs, TableReach::Column},
            {"StpParameterOIDs", StpParameterOIDs, TableReach::Scalar},
            {"StpPortOIDs", StpPortOIDs, TableReach::Column},
            {"StpPortStateOIDs", StpPortStateOIDs, TableReach::Column},
            {"TrunkOIDs", TrunkOIDs, TableReach::Column},
            {"MirrorOIDs", MirrorOIDs, TableReach::Column},
            {"IgmpSettingOIDs", IgmpSettingOIDs, TableReach::Exact},
            {"IgmpGroupOIDs", IgmpGroupOIDs, TableReach::Column},
            {"IgmpQueryOIDs", IgmpQueryOIDs, TableReach::Column},
            {"IgmpControlOIDs", IgmpControlOIDs, TableReach::Column},
            {"ForwardingOIDs", ForwardingOIDs, TableReach::Column},
            {"MacFilterOIDs", MacFilterOIDs, TableReach::Column}};
}

} // namespace vsm7421g
