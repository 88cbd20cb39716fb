/*
 * Builds the read-only window listing the default VLAN entries, and gives both port-based VLAN
 * windows the two further tables opened from a selected entry. The widgets come from the static
 * spec tables through build(); FormCreate then fetches the list control by name, starts its read
 * and passes it to AttachPortBaseTables. That function looks up its two buttons among the owner's
 * built widgets, so it has to run after build().
 */
#include "PortBaseDefaultEntry.h"

#include "ChassisVlanTables.h"
#include "Q802forwarding.h"
#include "Q802macfilter.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>

namespace vsm9000 {

using namespace modules;

TDefaultEntry* DefaultEntry = nullptr;

namespace {

const EditorSpec kDefaultEntryEditors[] = {{0, EditorKind::Static, "ST_VID", "VLAN ID"},
                                           {1, EditorKind::Static, "ST_Des", "Description"},
                                           {2, EditorKind::ChassisGrid, "Grid"},
                                           {}};
// The two buttons with role None get their action from AttachPortBaseTables, which finds them by
// these names; a rename has to be made in both places.
const ButtonSpec kDefaultEntryButtons[] = {{"Button1", "Refresh", ButtonRole::Refresh},
                                           {"StaticForwarding", "Forwarding", ButtonRole::None},
                                           {"MACFiltering", "MAC Filtering", ButtonRole::None},
                                           {}};
const ControlSpec kDefaultEntryControls[] = {{.name = "Entries",
                                              .table = ChassisDefaultVlanEntryOIDs,
                                              .mode = devlib::CV_MODE_TABLE,
                                              .flags = devlib::CV_FLAG_SIZE_CAPTIONS | devlib::CV_FLAG_SIZE_VALUES,
                                              .listName = "LV_DefaultEntry",
                                              .statusName = "",
                                              .editors = kDefaultEntryEditors,
                                              .buttons = kDefaultEntryButtons,
                                              .countName = "ST_Sample"},
                                             {}};

} // namespace

void AttachPortBaseTables(TChassisForm* owner, devlib::CvSnmpOIDsVisualControl* entries)
{
    // Both windows that call this overwrite the same two globals, so each global names the form
    // attached last.
    auto* forwarding = new Tq802ForwardingForm(owner, owner->Chassis);
    forwarding->setCaption("Port Base Forwarding Table");
    q802ForwardingForm = forwarding;
    auto* filter = new Tq802_MacFilter(owner);
    filter->setCaption("Port Base MAC Filtering");
    q802_MacFilter = filter;
    // Each press reads the table again with the filter of the VLAN then selected.
    entries->AttachLink(0, 1, "0=$0", forwarding->Forwarding, forwarding, 0, owner->Built.widget("StaticForwarding"),
                        "0", {forwarding->ST_VLANID});
    // With VLAN ID 5 selected, "0=$0" becomes the filter "0=5".
    entries->AttachLink(0, 1, "0=$0", filter->MacFilter, filter, 0, owner->Built.widget("MACFiltering"), "0",
                        {filter->ST_VLANID});
}

TDefaultEntry::TDefaultEntry(QWidget* owner, TChassisWindow* chassis) : TChassisForm(owner, "DefaultEntry", chassis)
{
    FormCreate();
}

void TDefaultEntry::FormCreate()
{
    FormSpec spec{"Default VLAN Entry Information", 606, 517, kDefaultEntryControls};
    // The spec starts no read, since FormCreate calls Refresh itself once it holds the control.
    spec.readAtCreate = false;
    build(spec);
    Entries = control<devlib::CvSnmpOIDsListviewControl>("Entries");
    Entries->Refresh(1);
    AttachPortBaseTables(this, Entries);
}

} // namespace vsm9000
