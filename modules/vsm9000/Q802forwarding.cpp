/*
 * Edits the static forwarding entries of one VLAN: a list of entries, a page with the fields of
 * the selected entry and a page with its port map. FormCreate lets the common builder make the
 * list, editors and buttons, then moves them into a group box and tabs, so every rearranging step
 * relies on build() having run. Add/Update and Delete both work through the list control: they set
 * the entry's state as a command and then apply it. Delete takes two such rounds, with a wait
 * between them.
 */
#include "Q802forwarding.h"

#include "FormConventions.h"
#include "PortForm.h"
#include "Q802Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vsm9000 {

using namespace modules;
using namespace devlib;

Tq802ForwardingForm* q802ForwardingForm = nullptr;

namespace {

// Index of the entry's state in ChassisStaticForwardingOIDs; it has to follow if rows are inserted
// before it.
constexpr int kStateRow = 4;
constexpr int kForwardingWidth = 630;
// Used for both the window and the group box: the client height comes to 8 + 150 + 24 + 6 + 323 +
// 8 + 72 = 591.
constexpr int kForwardingListHeight = 150;

// The first number is the table row. Row 2, the port map, is missing because the port picker
// becomes its editor in FormCreate.
const EditorSpec kForwardingEditors[] = {{0, EditorKind::Static, "ST_VLANID", "VLAN ID", false, "LB_VLANID"},
                                         {1, EditorKind::Edit, "ED_MACAddress", "MAC Address", false, "LB_MACAddress"},
                                         {3, EditorKind::Combo, "CB_Snooping", "Snooping", false, "LB_Snooping"},
                                         {}};
const RuleSpec kForwardingMacRule[] = {{1, 0, 0, 0}, {}};
const ButtonSpec kForwardingButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                         {"BT_AddUpdate", "Add/Update"},
                                         {"BT_Delete", "Delete"},
                                         {"BT_Close", "Close", ButtonRole::Close},
                                         {}};
const ControlSpec kForwardingControls[] = {
    {.name = "Forwarding",
     .table = ChassisStaticForwardingOIDs,
     .mode = CV_MODE_TABLE_LIMITED,
     .indexCount = 2,
     .flags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_SCALAR0 | CV_FLAG_OWN_INSTANCE,
     .listName = "LV_StaticForwarding",
     .statusName = "802.1Q Forwarding Table",
     .editors = kForwardingEditors,
     .rules = kForwardingMacRule,
     .buttons = kForwardingButtons,
     .countName = "ST_StaticCount"},
    {}};

} // namespace

Tq802ForwardingForm::Tq802ForwardingForm(QWidget* owner, TChassisWindow* chassis)
    : TSettingsForm(owner, "q802ForwardingForm"), Chassis(chassis)
{
    q802ForwardingForm = this;
    FormCreate();
}

Tq802ForwardingForm::~Tq802ForwardingForm()
{
    // A newer form may have taken over the pointer, and it must not be cleared by an older one
    // going away.
    if (q802ForwardingForm == this)
        q802ForwardingForm = nullptr;
}

void Tq802ForwardingForm::FormCreate()
{
    // The list in its group box, under it the pages "VLAN Info" (the entry's fields) and "Port"
    // (the port picker). The form reads once an opener has given it its VLAN.
    FormSpec spec{"802.1Q Forwarding Form", kForwardingWidth,
                  8 + kForwardingListHeight + 24 + 6 + kPickerPagesHeight + 8 + 72, kForwardingControls,
                  "Memo_Forwarding"};
    spec.readAtCreate = false;
    build(spec);
    Forwarding = ListControl("Forwarding");
    ST_VLANID = qobject_cast<plat::StaticText*>(Widget("ST_VLANID"));

    QWidget* list = Widget("LV_StaticForwarding");
    // Parent and width are taken now, because adding the list to the group's layout below gives it
    // another parent and lets the layout size it.
    QWidget* page = list->parentWidget();
    const int width = list->width();
    auto* group = new QGroupBox("Static Forwarding Table", page);
    // The list under the group's caption, however high the caption's font makes it.
    auto* inside = new QVBoxLayout(group);
    inside->setContentsMargins(6, 2, 6, 6);
    inside->addWidget(list);
    // The extra 8 is the layout's own margin, 2 above and 6 below, so the list keeps its 150
    // pixels whatever the caption takes.
    group->setGeometry(8, 4, width,
                       group->contentsMargins().top() + group->contentsMargins().bottom() + kForwardingListHeight + 8);
    // Qt hides a widget when its parent changes.
    list->show();
    const std::vector<TPortForm*> pickers =
        AddPickerPages(Built, this, page, QRect(8, group->geometry().bottom() + 6, width, kPickerPagesHeight),
                       Forwarding, {{"TS_Port", "Port", "SB_Port", "Forwarding Port Map", 2}}, SlotsOf(Chassis));
    // One page was asked for, so there is exactly one picker.
    PortPicker = pickers.front();
    auto* tabs = qobject_cast<QTabWidget*>(Widget("PageControl1"));
    auto* info = new QWidget;
    info->setObjectName("TS_VLAN");
    Built.widgets["TS_VLAN"] = info;
    // Inserting before the current tab leaves the Port page current, so the first page has to be
    // selected explicitly.
    tabs->insertTab(0, info, "VLAN Info");
    tabs->setCurrentIndex(0);
    MoveWidgets(Built, {"LB_VLANID", "ST_VLANID", "LB_MACAddress", "ED_MACAddress", "LB_Snooping", "CB_Snooping"}, info,
                8, 12);
    // On the page the VLAN ID is as wide as the edits under it.
    ST_VLANID->resize(Widget("ED_MACAddress")->width(), ST_VLANID->height());
    auto* hint = new QLabel("(Just for multicast)", info);
    // Read after MoveWidgets, since the hint is placed beside the combo box's new position.
    const QRect snooping = Widget("CB_Snooping")->geometry();
    hint->move(snooping.right() + 8, snooping.y() + 3);
    hint->adjustSize();

    onClick("BT_AddUpdate", [this] { BT_AddUpdateClick(); });
    onClick("BT_Delete", [this] { BT_DeleteClick(); });
}

void Tq802ForwardingForm::BT_AddUpdateClick()
{
    // On a refusal nothing is checked or sent.
    if (Forwarding->RefusedForFailedRead())
        return;
    // Only an empty field is caught here; the text's form is not examined in this method.
    if (qobject_cast<QLineEdit*>(Widget("ED_MACAddress"))->text().isEmpty()) {
        plat::ShowMessage("Please Enter MAC Address !");
        return;
    }
    // The state row has no editor, so its value has to be set as a command before Apply.
    Forwarding->SetCommand(kStateRow, "valid");
    Forwarding->Apply(1, 1, 0);
}

void Tq802ForwardingForm::BT_DeleteClick()
{
    // Snooping goes off first; the entry is removed by a second Set to the same instance.
    qobject_cast<QComboBox*>(Widget("CB_Snooping"))->setCurrentIndex(0);
    // The first round carries the snooping change, with the entry's state handled by
    // KeepEntryState; the state turns to "invalid" only in the second round.
    Forwarding->SetCommandOf(Widget("CB_Snooping"));
    modules::KeepEntryState(Forwarding, kStateRow);
    Forwarding->Apply(1, 0, 0);
    // Waits for the first round before the state command is replaced and the removal is sent.
    Forwarding->Wait(1, 0);
    Forwarding->SetCommand(kStateRow, "invalid");
    Forwarding->Apply(1, 1, 0);
}

} // namespace vsm9000
