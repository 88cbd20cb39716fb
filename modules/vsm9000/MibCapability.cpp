/*
 * Describes a read-only list of the agent's MIBs as data and leaves the work to the shared
 * settings form. The tables refer to one another: the form spec names the control, the control
 * names its descriptor rows and button, and the type row names its labels. An empty entry ends
 * each list.
 */
#include "MibCapability.h"

#include <devlib/controls/CvSnmpOIDsControl.h>

namespace vsm9000 {

using namespace devlib;
using modules::ButtonRole;

TMib_Capability* Mib_Capability = nullptr;

namespace {

// Turns the number read for the type into text, so 3 is shown as "proprietary".
const OidLabel kCapabilityTypeLabels[] = {{1, "other"}, {2, "standard"}, {3, "proprietary"}, {4, "experiment"}, {}};

const modules::ButtonSpec kCapabilityButtons[] = {{"Button1", "Refresh", ButtonRole::Refresh}, {}};
const modules::ControlSpec kCapabilityControls[] = {
    {.name = "MibCapability",
     .table = ChassisMibCapabilityOIDs,
     .mode = CV_MODE_TABLE,
     .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_SCALAR0,
     .listName = "ListView1",
     .statusName = "",
     .buttons = kCapabilityButtons,
     .countName = "ST_Sample"},
    {}};
const modules::FormSpec kCapabilityForm{"MIB Capability", 422, 289, kCapabilityControls};

} // namespace

OidDescriptor ChassisMibCapabilityOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.1.5.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.5.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.5.1.3", "Version", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.1.1.5.1.4", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ, kCapabilityTypeLabels},
    {}};

TMib_Capability::TMib_Capability(QWidget*)
    : modules::TSettingsForm("Mib_Capability", kCapabilityForm, "MIB Capability", plat::caHide)
{
    Mib_Capability = this;
}

TMib_Capability::~TMib_Capability()
{
    // Clears the pointer only if it still names this form, so a newer instance stays registered.
    if (Mib_Capability == this)
        Mib_Capability = nullptr;
}

} // namespace vsm9000
