/*
 * Shows the agent's IP interfaces in a list and writes the address, netmask and default router of
 * the chosen one. The constant tables describe the form, with editors and rules tied to the OID
 * table by row number, and the base class builds it. The constructor then only connects "Set",
 * whose handler checks the edits before it writes.
 */
#include "Ipinterface.h"

#include "FormConventions.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Dialogs.h>

namespace vsm9000 {

using namespace devlib;
using namespace modules;

TIP_Interface* IP_Interface = nullptr;

namespace {
// The numbers are those of ifType in the standard interfaces MIB.
const OidLabel kInterfaceTypes[] = {{1, "other"}, {6, "ethernet-csmacd"}, {28, "slip"}, {}};
} // namespace

// Rows 1 to 3 can be written and have address edits; the index, MAC address and type are shown as
// static text.
OidDescriptor ChassisIpInterfaceOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.3.2.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.2", "IP Address", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.3", "NetMask", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.4", "Default Router", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.5", "MAC Address", CV_TYPE_MAC, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.3.2.1.6", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ, kInterfaceTypes},
    {}};

namespace {

// An IpEdits row becomes four edits, one for each part of the address; "Edit_IP" gives Edit_IP1 to
// Edit_IP4, the names that SetClick collects.
const EditorSpec kInterfaceEditors[] = {{0, EditorKind::Static, "ST_Index", "Index"},
                                        {1, EditorKind::IpEdits, "Edit_IP", "IP Address"},
                                        {2, EditorKind::IpEdits, "Edit_NetMask", "NetMask"},
                                        {3, EditorKind::IpEdits, "Edit_Router", "Default Router"},
                                        {4, EditorKind::Static, "ST_MAC", "MAC Address"},
                                        {5, EditorKind::Static, "ST_Type", "Type"},
                                        {}};
// The limits hold for each part of an address: up to 3 digits, 0 to 255.
const RuleSpec kAddressRules[] = {{1, 3, 0, 255}, {2, 3, 0, 255}, {3, 3, 0, 255}, {}};
const ButtonSpec kInterfaceButtons[] = {
    {"Button1", "Refresh", ButtonRole::Refresh}, {"Set", "Set", ButtonRole::None}, {}};
const ControlSpec kInterfaceControls[] = {{.name = "Interface",
                                           .table = ChassisIpInterfaceOIDs,
                                           .mode = CV_MODE_TABLE_LIMITED,
                                           .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES,
                                           .listName = "LV_IPInterface",
                                           .statusName = "",
                                           .editors = kInterfaceEditors,
                                           .rules = kAddressRules,
                                           .buttons = kInterfaceButtons,
                                           .countName = "ST_Sample"},
                                          {}};
const FormSpec kInterfaceSpec{
    .caption = "IP Interface Table", .width = 560, .height = 420, .controls = kInterfaceControls};

} // namespace

TIP_Interface::TIP_Interface(QWidget*)
    : TSettingsForm("IP_Interface", kInterfaceSpec, "IP Interface Table", plat::caHide)
{
    IP_Interface = this;
    // Needed because "Set" has no role in kInterfaceButtons; "Refresh" works through its own.
    onClick("Set", [this] { SetClick(); });
}

void TIP_Interface::SetClick()
{
    if (Control("Interface")->RefusedForFailedRead())
        return;
    // Three groups of four parts give 12 names.
    std::vector<std::string> edits;
    for (const char* group : {"Edit_IP", "Edit_NetMask", "Edit_Router"})
        for (const std::string& name : AddressEdits(group))
            edits.push_back(name);
    // One empty part in any group stops the write, and the message is the same for all three. A 0
    // counts as filled in, so an address of zeros passes this check.
    if (AnyEditEmpty(Built, edits)) {
        plat::ShowMessage("Please Enter IP Address!");
        return;
    }
    // The 1 in the middle asks for a new walk after the Set, so the list shows the values the
    // agent now holds.
    Control("Interface")->Apply(1, 1, 0);
}

} // namespace vsm9000
