#include "ConfigMenus.h"

#include "Bridgeconfig.h"
#include "Forwarding.h"
#include "Igmpconfig.h"
#include "Ipconfig.h"
#include "Main.h"
#include "Systemconfig.h"
#include "Trunkingconfig.h"

#include <QAction>

namespace vsm7421g {

namespace {

template <typename T>
void connectForm(TMainForm* window, const char* item)
{
    // Forms opened from the main menu belong to the application.
    if (QAction* a = window->Menu(item))
        QObject::connect(a, &QAction::triggered, window, [window] { ShowSettingsForm<T>(nullptr, window); });
}

} // namespace

void ConnectConfigurationMenus(TMainForm* window)
{
    connectForm<TSystemConfigForm>(window, "CM_System");
    connectForm<TIPConfigForm>(window, "CM_TCPIP");
    connectForm<TTrapReceiversForm>(window, "CM_TrapReceivers");
    connectForm<TBridgeConfigForm>(window, "CM_Bridge");
    connectForm<TTrunkingConfigForm>(window, "CM_Trunking");
    connectForm<TMirroringConfigForm>(window, "CM_Mirroring");
    connectForm<TIGMPConfigForm>(window, "CM_IGMPFiltering");
    connectForm<TForwardingForm>(window, "CM_Forwarding");
    connectForm<TMACFilteringForm>(window, "CM_MACFiltering");
}

std::vector<modules::ModuleTable> ConfigurationTables()
{
    using modules::TableReach;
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
