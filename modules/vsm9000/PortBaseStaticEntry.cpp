/*
 * Edits the static port-based VLAN entries and limits the port grid to the ports the clicked entry
 * may hold. FormCreate reads the trunk table into a hidden list before it builds the visible entry
 * list. A click turns both lists into port maps and trunks, which EntryPortsEnabled reduces to one
 * flag per grid port. A removal is an ordinary write of the selected entry with an empty
 * description and an all-zero port map.
 */
#include "PortBaseStaticEntry.h"

#include "ChassisTables.h"
#include "ChassisVlanTables.h"
#include "PortBaseDefaultEntry.h"

#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/core/CvConvert.h>
#include <plat/Controls.h>
#include <plat/ListView.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vsm9000 {

using namespace modules;

TStaticEntry* StaticEntry = nullptr;

namespace {

// Columns of the hidden trunk list: the caption is the group, then Name, Member, Anchor Port, the
// unnamed column and State.
constexpr int kTrunkMember = 1;
// Sub-items are counted from 0 after the caption: Name 0, Member 1, Anchor Port 2, the unnamed
// column 3, State 4.
constexpr int kTrunkAnchor = 2;
constexpr int kTrunkState = 4;
// The entry list's "Port List" column (after the VLAN ID caption and the description).
constexpr int kEntryPorts = 1;
// The rows of the entry table a removal clears.
constexpr int kRowDescription = 1;
// Rows count the VLAN ID as 0, so the port list is row 2 here but sub-item 1 in kEntryPorts.
constexpr int kRowPorts = 2;

const EditorSpec kStaticEntryEditors[] = {{0, EditorKind::Static, "ST_VID", "VLAN ID"},
                                          {1, EditorKind::Edit, "Edit_Des", "Description"},
                                          {2, EditorKind::ChassisGrid, "Grid"},
                                          {}};
// Get and Remove have no role because FormCreate connects their handlers; the two link buttons are
// wired by AttachPortBaseTables under these names.
const ButtonSpec kStaticEntryButtons[] = {{"Get", "Refresh", ButtonRole::None},
                                          {"Set", "Set", ButtonRole::Set},
                                          {"StaticForwarding", "Forwarding", ButtonRole::None},
                                          {"MACFiltering", "MAC Filtering", ButtonRole::None},
                                          {"Remove", "Remove", ButtonRole::None},
                                          {}};
const ControlSpec kStaticEntryControls[] = {{.name = "Entries",
                                             .table = ChassisStaticVlanEntryOIDs,
                                             .mode = devlib::CV_MODE_TABLE_LIMITED,
                                             .flags = devlib::CV_FLAG_SIZE_CAPTIONS | devlib::CV_FLAG_SIZE_VALUES,
                                             .listName = "LV_StaticEntry",
                                             .statusName = "",
                                             .editors = kStaticEntryEditors,
                                             .buttons = kStaticEntryButtons,
                                             .countName = "ST_Sample"},
                                            {}};

} // namespace

// Slot k owns trunk groups 2k - 1 and 2k. With modules in slots 1 and 3 only, the result is
// "0=1|0=2|0=5|0=6"; with no module it is empty.
std::string TrunkGroupFilter(const ChassisSlots& chassis)
{
    std::string filter;
    for (int k = 1; k <= kSlots; ++k) {
        if (chassis.portCount[k - 1] == 0)
            continue;
        for (int group : {2 * k - 1, 2 * k})
            filter += (filter.empty() ? "0=" : "|0=") + std::to_string(group);
    }
    return filter;
}

// The clicked entry's own map is among entryMaps too, so its ports lose their free flag like those
// of other entries and come back only through `ticked`. Port 5 (position 4) held by another entry
// ends up disabled; held by the clicked entry, it is ticked and stays enabled.
std::vector<bool> EntryPortsEnabled(const std::vector<bool>& enabledNow, const std::vector<bool>& ticked,
                                    const std::vector<std::vector<uint8_t>>& entryMaps,
                                    const std::vector<EntryTrunk>& trunks, const ChassisSlots& chassis)
{
    // All 128 flags start false, so a position beyond the end of a shorter enabledNow does not
    // count as free.
    std::vector<bool> free(size_t(kMaxPorts), false);
    for (size_t n = 0; n < free.size() && n < enabledNow.size(); ++n)
        free[n] = enabledNow[n];
    for (const std::vector<uint8_t>& map : entryMaps)
        for (int n : PortMapPositions(map))
            if (n < kMaxPorts)
                free[size_t(n)] = false;
    // A trunk member other than its trunk's anchor is never given to an entry.
    std::vector<bool> memberOnly(size_t(kMaxPorts), false);
    // The anchor counts ports from 1 and the grid from 0: slot 2, port 3 is chassis port 19 and
    // position 18.
    for (const EntryTrunk& t : trunks)
        for (int n : TrunkMemberPositions(t.group, t.members, chassis))
            if (n != t.anchor - 1)
                memberOnly[size_t(n)] = true;
    std::vector<bool> enabled(size_t(kMaxPorts), false);
    // The trunk rule outranks the tick: a non-anchor member stays disabled even when the clicked
    // entry holds it.
    for (size_t n = 0; n < enabled.size(); ++n)
        enabled[n] = !memberOnly[n] && (free[n] || (n < ticked.size() && ticked[n]));
    return enabled;
}

TStaticEntry::TStaticEntry(QWidget* owner, TChassisWindow* chassis) : TChassisForm(owner, "StaticEntry", chassis)
{
    FormCreate();
}

// Gives the editors of row 2, the port grid, in grid order; empty as long as Entries is not set.
std::vector<QWidget*> TStaticEntry::grid() const
{
    return Entries ? Entries->RowEditors().Editors(2) : std::vector<QWidget*>{};
}

void TStaticEntry::FormCreate()
{
    const ChassisSlots chassis = Chassis ? Chassis->Slots() : ChassisSlots{};
    // The trunk table, read whole into a hidden list before anything else.
    LV_TrunkCheck = new plat::ListView(client());
    LV_TrunkCheck->setObjectName("LV_TrunkCheck");
    LV_TrunkCheck->hide();
    auto* trunkMemo = new QPlainTextEdit(client());
    trunkMemo->setObjectName("Memo_TrunkInfo");
    trunkMemo->hide();
    ST_Trunk = new plat::StaticText(client());
    ST_Trunk->setObjectName("ST_Trunk");
    ST_Trunk->hide();
    TrunkList = new devlib::CvSnmpOIDsListviewControl(nullptr, this);
    TrunkList->Attach(LV_TrunkCheck, TrunkCheckOIDs, devlib::CV_MODE_TABLE, 0);
    TrunkList->SetFlags(devlib::CV_FLAG_SIZE_CAPTIONS | devlib::CV_FLAG_SIZE_VALUES);
    // Set before the Refresh below, so that the first read already uses the filter.
    TrunkList->SetRowFilter(TrunkGroupFilter(chassis));
    TrunkList->SetStatusTarget("", trunkMemo, ST_Trunk);
    TrunkList->Refresh(1);
    // The trunk list is waited for here, before the entry list is built, because a click on an
    // entry reads its items.
    TrunkList->Wait(1, 0);

    // The entries.
    FormSpec spec{"Static Entry Table", 606, 540, kStaticEntryControls};
    spec.readAtCreate = false;
    build(spec);
    Entries = control<devlib::CvSnmpOIDsListviewControl>("Entries");
    LV_StaticEntry = widget<plat::ListView>("LV_StaticEntry");
    Edit_Des = widget<QLineEdit>("Edit_Des");
    // These two widgets were made by hand, not by build(), so they are added to the map for lookup
    // by name.
    Built.widgets["LV_TrunkCheck"] = LV_TrunkCheck;
    Built.widgets["ST_Trunk"] = ST_Trunk;
    onClick("Get", [this] { GetClick(); });
    onClick("Remove", [this] { RemoveClick(); });
    LV_StaticEntry->OnClick = [this](QObject*) { LV_StaticEntryClick(); };
    // The click handler is in place before the first read of the entries is started.
    Entries->Wait(1, 0);
    Entries->Refresh(1);
    AttachPortBaseTables(this, Entries);
}

void TStaticEntry::GetClick()
{
    Entries->Wait(1, 0);
    Entries->Refresh(1);
}

void TStaticEntry::RemoveClick()
{
    // The entry is written as it was selected, then with no description and no ports: the
    // command of the button, for the selected entry.
    Entries->Wait(1, 0);
    // Loads the selected list item into the control's rows, so that the first Apply writes the
    // entry unchanged.
    devlib::SelectedItemToRows(LV_StaticEntry, ChassisStaticVlanEntryOIDs, 0);
    Entries->Apply(0, 0, 0);
    // A refused first write ends the removal while the description and the ticks are still
    // untouched.
    if (Entries->LastApplyRefused())
        return;
    Entries->Wait(1, 0);
    // Copied before the boxes are cleared, as its length sets the length of the zero map: a value
    // of 32 characters is replaced by 32 zeros.
    const std::string ports = Entries->Record().Field(kRowPorts).value;
    for (QWidget* w : grid())
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(false);
    Edit_Des->clear();
    Entries->SetCommand(kRowDescription, "");
    // Without a known port value there is no length to copy, so only the description is given a
    // command.
    if (Entries->Record().Field(kRowPorts).Known())
        Entries->SetCommand(kRowPorts, std::string(ports.size(), '0'));
    Entries->Apply(0, 1, 0);
}

void TStaticEntry::LV_StaticEntryClick()
{
    Entries->Wait(1, 0);
    const std::vector<QWidget*> boxes = grid();
    // An editor that is not a checkbox is entered as disabled and unticked rather than skipped,
    // which keeps index n equal to grid position n in both vectors.
    std::vector<bool> enabledNow, ticked;
    for (QWidget* w : boxes) {
        auto* box = qobject_cast<QCheckBox*>(w);
        enabledNow.push_back(box && box->isEnabled());
        ticked.push_back(box && box->isChecked());
    }
    // The lists' items, which are what the counters count once their reads have ended, and what
    // there is before.
    std::vector<std::vector<uint8_t>> entryMaps;
    for (int i = 0; i < LV_StaticEntry->items().count(); ++i)
        entryMaps.push_back(devlib::CvBinaryString(LV_StaticEntry->items().item(i)->subItem(kEntryPorts)).Bytes());
    std::vector<EntryTrunk> trunks;
    for (int i = 0; i < LV_TrunkCheck->items().count(); ++i) {
        plat::ListItem* item = LV_TrunkCheck->items().item(i);
        // Only trunks whose state reads exactly "enable" restrict ports; the members of others are
        // treated like ordinary ports.
        if (item->subItem(kTrunkState) != "enable")
            continue;
        // atoi gives 0 for text that is no number. An anchor of 0 matches no grid position, so
        // every member of such a trunk is barred.
        trunks.push_back({std::atoi(item->caption().c_str()),
                          devlib::CvBinaryString(item->subItem(kTrunkMember)).Bytes(),
                          std::atoi(item->subItem(kTrunkAnchor).c_str())});
    }
    const ChassisSlots chassis = Chassis ? Chassis->Slots() : ChassisSlots{};
    const std::vector<bool> enabled = EntryPortsEnabled(enabledNow, ticked, entryMaps, trunks, chassis);
    for (size_t n = 0; n < boxes.size() && n < enabled.size(); ++n)
        boxes[n]->setEnabled(enabled[n]);
}

} // namespace vsm9000
