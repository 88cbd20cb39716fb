/*
 * Builds the 802.1Q MAC filtering form from constant tables and turns two of its buttons into
 * writes through one list control. FormCreate has to build the widgets before it can look them up
 * by name and connect the buttons. Add/Update and Delete go through the same control and the same
 * Apply call; the state given to CK_State just before tells the two apart.
 */
#include "Q802macfilter.h"

#include "FormConventions.h"
#include "Q802Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>

#include <QCheckBox>
#include <QLineEdit>

namespace vsm9000 {

using namespace modules;
using namespace devlib;

Tq802_MacFilter* q802_MacFilter = nullptr;

namespace {

constexpr int kQ802FilterHeaderHeight = 32;

// The VLAN ID goes above the list; it is last so that the fields under the list close up.
const EditorSpec kQ802FilterEditors[] = {{1, EditorKind::Edit, "ED_MACAddress", "MAC Address"},
                                         {2, EditorKind::Check, "CK_State", "CK_State", true},
                                         {0, EditorKind::Static, "ST_VLANID", "VLAN ID", false, "LB_VLANID"},
                                         {}};
const RuleSpec kQ802FilterMacRule[] = {{1, 0, 0, 0}, {}};
// Refresh and Close get their behaviour from their roles; the two buttons without a role do
// nothing until FormCreate connects them by these names.
const ButtonSpec kQ802FilterButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                         {"BT_Update", "Add/Update"},
                                         {"BT_Delete", "Delete"},
                                         {"BT_Close", "Close", ButtonRole::Close},
                                         {}};
const ControlSpec kQ802FilterControls[] = {{.name = "MacFilter",
                                            .table = ChassisQ802MacFilterOIDs,
                                            .mode = CV_MODE_TABLE_LIMITED,
                                            .indexCount = 2,
                                            .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_OWN_INSTANCE,
                                            .listName = "ListView1",
                                            .statusName = "MAC Filtering",
                                            .editors = kQ802FilterEditors,
                                            .rules = kQ802FilterMacRule,
                                            .buttons = kQ802FilterButtons},
                                           {}};

} // namespace

Tq802_MacFilter::Tq802_MacFilter(QWidget* owner) : TSettingsForm(owner, "q802_MacFilter")
{
    q802_MacFilter = this;
    FormCreate();
}

Tq802_MacFilter::~Tq802_MacFilter()
{
    // A form created later may have taken over the global pointer; it is cleared only while it
    // still points here.
    if (q802_MacFilter == this)
        q802_MacFilter = nullptr;
}

void Tq802_MacFilter::FormCreate()
{
    FormSpec spec{"802.1Q MAC Filtering", 480, 330, kQ802FilterControls, "Memo1"};
    spec.headerHeight = kQ802FilterHeaderHeight;
    // No VLAN is known while the form is being built, so a read at this point would come before
    // the list has its filter.
    spec.readAtCreate = false;
    build(spec);
    MacFilter = ListControl("MacFilter");
    ST_VLANID = qobject_cast<plat::StaticText*>(Widget("ST_VLANID"));
    CK_State = qobject_cast<QCheckBox*>(Widget("CK_State"));
    // The VLAN ID pair was laid out with the other editors; it moves into the 32-pixel header
    // reserved above.
    MoveWidgets(Built, {"LB_VLANID", "ST_VLANID"}, client(), 8, 6);
    ShortenList(Widget("ListView1"), -24);

    onClick("BT_Update", [this] { BT_UpdateClick(); });
    onClick("BT_Delete", [this] { BT_DeleteClick(); });
}

void Tq802_MacFilter::BT_UpdateClick()
{
    if (MacFilter->RefusedForFailedRead())
        return;
    // The address is part of what identifies an entry, so an empty one stops here, before the box
    // or the record is touched.
    if (qobject_cast<QLineEdit*>(Widget("ED_MACAddress"))->text().isEmpty()) {
        plat::ShowMessage("Please Enter MAC Address !");
        return;
    }
    // The tick must come before SetCommandOf, which takes the box as its argument, and both before
    // Apply, which sends the result.
    CK_State->setChecked(true);
    MacFilter->SetCommandOf(CK_State);
    MacFilter->Apply(1, 1, 0);
}

void Tq802_MacFilter::BT_DeleteClick()
{
    // The mirror of Add/Update: the same entry is written with the box cleared, which removes it.
    CK_State->setChecked(false);
    MacFilter->SetCommandOf(CK_State);
    MacFilter->Apply(1, 1, 0);
}

} // namespace vsm9000
