/*
 * Edits port trunk groups, two for each chassis slot, on one page for 10M/100M slots and one for
 * giga slots. Both list controls work on the same descriptor table and the same editor widgets, so
 * the group last clicked decides what the editors show. A click waits for the lists, works out
 * slot and half from the hidden index box, and lays out the member boxes to suit the slot's port
 * count. Set checks the anchor port, picks a write sequence by comparing the old anchor with the
 * typed one, and then reads the page again.
 */
#include "Trunkex.h"

#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/core/CvConvert.h>
#include <modules/common/FormDescription.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vsm9000 {

using namespace devlib;

TPort_Trunk* Port_Trunk = nullptr;

namespace {

// Group numbers run two to a slot: number = 2 * (slot - 1) + half, so "Slot4.1" is 2 * 3 + 1 = 7.
// BuildTrunkRowFilter matches rows by these exact texts, so they must change together.
const OidLabel kGroupLabels[] = {{1, "Slot1.1"},
                                 {2, "Slot1.2"},
                                 {3, "Slot2.1"},
                                 {4, "Slot2.2"},
                                 {5, "Slot3.1"},
                                 {6, "Slot3.2"},
                                 {7, "Slot4.1"},
                                 {8, "Slot4.2"},
                                 {9, "Slot5.1"},
                                 {10, "Slot5.2"},
                                 {11, "Slot6.1"},
                                 {12, "Slot6.2"},
                                 {13, "Slot7.1"},
                                 {14, "Slot7.2"},
                                 {15, "Slot8.1"},
                                 {16, "Slot8.2"},
                                 {}};
const OidLabel kTrunkStateLabels[] = {{2, "disable"}, {3, "enable"}, {4, "clear"}, {}};

// Positions in PortTrunkOIDs. The same numbers appear as $n in the expressions of createList and
// have to be changed there too when a row moves.
constexpr int kRowMember = 2;
constexpr int kRowAnchor = 3;
constexpr int kRowTrunkState = 5;
constexpr int kRowSlot = 6;
constexpr int kRowPort = 7;
// A position in the combo box, not the agent's value: "clear" is the third entry of
// kTrunkStateLabels, while its value is 4.
constexpr int kStateClear = 2; // "clear" in the state box

constexpr int kBoxLeft = 60;
constexpr int kBoxStep = 17;

// A null parent is allowed and is used for the two tab pages, which the tab widget adopts when
// they are added.
template <typename T>
T* named(QWidget* parent, const std::string& name)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromStdString(name));
    return w;
}

QLabel* label(QWidget* parent, const std::string& name, const char* text, int x, int y, int width)
{
    auto* l = named<QLabel>(parent, name);
    l->setText(text);
    l->setGeometry(x, y, width, 18);
    return l;
}

// Slots count from 1 and the array from 0. A missing chassis or a slot out of range gives 0, the
// same answer as a slot without ports, so callers need no check of their own.
int slotPortCount(const TChassisWindow* chassis, int slot)
{
    return chassis && slot >= 1 && slot <= kSlots ? chassis->SlotPortCount[size_t(slot - 1)] : 0;
}

} // namespace

// Both lists use this one array, including its selected flags, which applyGroup switches off for a
// moment. The last two rows are computed: slot and port are derived from the anchor in row 3, and
// the anchor is put together from them again for writing.
OidDescriptor PortTrunkOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ, kGroupLabels},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.4", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.5", "Member", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
    // The anchor has no column; its hidden edit is worked out from the "Anchor Port" typed.
    {.oid = "1.3.6.1.4.1.32473.11.28.2.6.1.1.2",
     .name = "",
     .type = CV_TYPE_INTEGER,
     .access = CV_ACCESS_READWRITE,
     .label = "Anchor Port"},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.3", "", CV_TYPE_INTEGER, CV_ACCESS_READ},
    {"1.3.6.1.4.1.32473.11.28.2.6.1.1.6", "State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kTrunkStateLabels},
    {"", "", CV_TYPE_INTEGER, CV_ACCESS_COMPUTED},
    {"", "Anchor", CV_TYPE_INTEGER, CV_ACCESS_COMPUTED},
    {}};

// createControls has to run before FormCreate, because the lists attach themselves to widgets that
// must already exist. Closing only hides the form, so its lists and selection stay.
TPort_Trunk::TPort_Trunk(QWidget* owner, TChassisWindow* chassis) : plat::Form(owner), Chassis(chassis)
{
    setObjectName("Port_Trunk");
    setBorderStyle(plat::bsSingle);
    setCaption("Port Trunking");
    Port_Trunk = this;
    OnClose = [](QObject*, plat::CloseAction& action) { action = plat::caHide; };
    modules::CloseOnEscape(this);
    createControls();
    FormCreate();
}

// Leaves the global alone if another form has taken it over.
TPort_Trunk::~TPort_Trunk()
{
    if (Port_Trunk == this)
        Port_Trunk = nullptr;
}

void TPort_Trunk::createControls()
{
    QWidget* c = client();
    setClientSize(508, 424);
    // The right strip.
    auto* panel2 = named<plat::Panel>(c, "Panel2");
    panel2->setGeometry(416, 0, 92, 340);
    // Shows the line count, and UpdateGigaMemberBoxes reads the number back from this text, so it
    // is more than decoration.
    ST_Sample = named<plat::StaticText>(panel2, "ST_Sample");
    ST_Sample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ST_Sample->setAlignment(Qt::AlignCenter);
    ST_Sample->setGeometry(6, 8, 80, 24);
    auto* sample = label(panel2, "Sample", "Sample", 6, 34, 80);
    sample->setAlignment(Qt::AlignCenter);
    auto button = [panel2](const char* name, const char* caption, int y) {
        auto* b = named<QPushButton>(panel2, name);
        b->setText(caption);
        b->setGeometry(6, y, 80, 25);
        return b;
    };
    BT_Refresh = button("BT_Refresh", "Refresh", 62);
    BT_Set = button("BT_Set", "Set", 94);
    BT_Close = button("BT_Close", "Close", 126);
    BT_Close->setVisible(false);

    // The two pages.
    PageControl1 = named<QTabWidget>(c, "PageControl1");
    PageControl1->setGeometry(4, 4, 408, 176);
    // Created without a parent; addTab below puts each page into the tab widget, which then owns
    // it.
    TS_100M = named<QWidget>(nullptr, "TS_100M");
    TS_Giga = named<QWidget>(nullptr, "TS_Giga");
    PageControl1->addTab(TS_100M, "10M/100M Ports");
    PageControl1->addTab(TS_Giga, "Giga Ports");
    LV_Trunk = named<plat::ListView>(TS_100M, "LV_Trunk");
    LV_Giga = named<plat::ListView>(TS_Giga, "LV_Giga");
    for (plat::ListView* list : {LV_Trunk, LV_Giga}) {
        list->setGeometry(2, 2, 398, 140);
        list->setGridLines(true);
    }

    // The editors.
    auto* panel4 = named<plat::Panel>(c, "Panel4");
    panel4->setGeometry(4, 182, 408, 58);
    label(panel4, "LB_Name", "Name", 6, 6, 40);
    ED_GroupName = named<QLineEdit>(panel4, "ED_GroupName");
    ED_GroupName->setGeometry(48, 4, 140, 22);
    label(panel4, "LB_Status", "Status", 200, 6, 40);
    CB_Status = named<QComboBox>(panel4, "CB_Status");
    CB_Status->setGeometry(244, 4, 110, 22);
    label(panel4, "LB_Anchor", "Anchor Port", 6, 32, 70);
    ED_Port = named<QLineEdit>(panel4, "ED_Port");
    ED_Port->setGeometry(80, 30, 50, 22);
    ED_Anchor = named<QLineEdit>(panel4, "ED_Anchor");
    ED_Slot = named<QLineEdit>(panel4, "ED_Slot");
    CB_Index = named<QComboBox>(panel4, "CB_Index");
    ST_Master = named<plat::StaticText>(panel4, "ST_Master");
    label(panel4, "LB_Master", "Master Port", 200, 32, 70)->setVisible(false);
    ED_Index = named<QLineEdit>(panel4, "ED_Index");
    // Hidden but still in use: the lists bind the anchor, slot, index and master widgets as
    // editors, and LV_TrunkClick learns the chosen group from CB_Index.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ED_Anchor, ED_Slot, CB_Index, ST_Master, ED_Index})
        hidden->setVisible(false);

    // The members.
    auto* panel5 = named<plat::Panel>(c, "Panel5");
    panel5->setGeometry(4, 242, 408, 96);
    LB_Giga = label(panel5, "LB_Giga", "", 6, 4, 120);
    LB_Member = label(panel5, "LB_Member", "", 130, 4, 120);
    LB_Giga->setVisible(false);
    LB_Member->setVisible(false);
    for (int t = 0; t < 8; ++t) {
        // Each slot label is two box steps (34 pixels) wide and sits over its pair of boxes: Slot3
        // (t = 2) starts at 60 + 68 = 128, the same x as CB[4].
        LB_S[size_t(t)] = label(panel5, "LB_S" + std::to_string(t + 1), "", kBoxLeft + 2 * kBoxStep * t, 26, 34);
        LB_S[size_t(t)]->setText(QString("Slot%1").arg(t + 1));
        LB_S[size_t(t)]->setVisible(false);
    }
    for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i + 1);
        Labels[size_t(i)] = label(panel5, "Label" + n, "", kBoxLeft + kBoxStep * i + 3, 44, 16);
        Labels[size_t(i)]->setVisible(false);
        CB[size_t(i)] = named<QCheckBox>(panel5, "CB_" + n);
        CB[size_t(i)]->setGeometry(kBoxLeft + kBoxStep * i, 64, 17, 17);
        CB[size_t(i)]->setVisible(false);
    }

    Memo_Information = named<QPlainTextEdit>(c, "Memo_Information");
    Memo_Information->setGeometry(4, 344, 500, 76);

    QObject::connect(BT_Refresh, &QPushButton::clicked, this, [this] { BT_RefreshClick(); });
    QObject::connect(BT_Set, &QPushButton::clicked, this, [this] {
        CvClickScope click(this);
        BT_SetClick();
    });
    QObject::connect(BT_Close, &QPushButton::clicked, this, [this] { closeForm(); });
    // Connected after the tabs were added, since adding the first tab already changes the current
    // page and would start a refresh before the lists exist.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

// Called once for each page with the same table and editors; only the list view and the row filter
// differ. Each control therefore fills the same edits, and the form has to know which page is in
// front before it writes.
CvSnmpOIDsListviewControl* TPort_Trunk::createList(plat::ListView* list, int speedClass)
{
    auto* control = new CvSnmpOIDsListviewControl(this, this);
    control->Attach(list, PortTrunkOIDs, CV_MODE_TABLE, 0);
    control->AttachEditor(0, CB_Index);
    control->AttachEditor(1, ED_GroupName);
    control->AttachEditor(kRowAnchor, ED_Anchor);
    control->AttachEditor(kRowSlot, ED_Slot);
    control->AttachEditor(kRowPort, ED_Port);
    // $n stands for the value of row n. Anchors are numbered across the chassis with 16 to a slot:
    // slot 3, port 5 gives (3 - 1) * 16 + 5 = 37. The next two expressions undo this: (37 - 1) /
    // 16 + 1 = 3 and (37 - 1) % 16 + 1 = 5, where the division must drop the remainder.
    control->AddExpression(kRowAnchor, "", "($6-1)*16+$7", "");
    control->AddExpression(kRowSlot, "(($3-1)/16)+1", "", "");
    control->AddExpression(kRowPort, "($3-1)%16+1", "", "");
    control->AttachEditor(4, ST_Master);
    // Folds the number into 1 to 8, so that 8 stays 8 and 9 becomes 1.
    control->AddExpression(4, "($4-1)%8+1", "", "");
    // The member row is a single bit string edited by sixteen check boxes: the first is the main
    // editor and the other fifteen follow in bit order.
    control->AttachEditor(kRowMember, CB[0], std::vector<QWidget*>(CB.begin() + 1, CB.end()));
    control->AttachEditor(kRowTrunkState, CB_Status);
    control->SetFlags(CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES);
    control->SetStatusTarget("Trucking", Memo_Information, ST_Sample);
    // PortTrunkFilter is one member string rebuilt for each list, so it has to be filled for this
    // speed just before it is handed over.
    BuildTrunkRowFilter(speedClass);
    control->SetRowFilter(PortTrunkFilter);
    control->ShowStatusEvent = [this](uint32_t count, const CvSnmpError& result) { ForwardStatus(count, result); };
    // A click selects first; the list control fills the editors; then the form lays out the members.
    list->OnClick = [this](QObject*) { LV_TrunkClick(); };
    return control;
}

// Only the front list is read here. The giga list gets its first read when its tab is opened,
// through PageControl1Change.
void TPort_Trunk::FormCreate()
{
    TrunkList = createList(LV_Trunk, 100);
    TrunkList->setObjectName("TrunkList");
    GigaTrunkList = createList(LV_Giga, 1000);
    GigaTrunkList->setObjectName("GigaTrunkList");
    PageControl1->setCurrentWidget(TS_100M);
    TrunkList->Refresh(1);
}

// Class 100 takes slots with any port count other than 0 and 2; the other class takes slots with
// exactly 2 ports. With slots 1 and 3 taken, the filter is
// "0=Slot1.1|0=Slot1.2|0=Slot3.1|0=Slot3.2", where 0 is the index row and the text its label.
void TPort_Trunk::BuildTrunkRowFilter(int speedClass)
{
    PortTrunkFilter.clear();
    for (int t = 1; t <= kSlots; ++t) {
        const int ports = slotPortCount(Chassis, t);
        const bool taken = speedClass == 100 ? ports != 2 && ports != 0 : ports == 2;
        if (!taken)
            continue;
        if (!PortTrunkFilter.empty())
            PortTrunkFilter += "|";
        const std::string slot = std::to_string(t);
        PortTrunkFilter += "0=Slot" + slot + ".1|0=Slot" + slot + ".2";
    }
}

// Both lists report through TrunkList, so the form has one place for status output whichever page
// was read.
void TPort_Trunk::ForwardStatus(uint32_t count, const CvSnmpError& result)
{
    TrunkList->ShowStatus(count, result);
}

CvSnmpOIDsListviewControl* TPort_Trunk::PageList() const
{
    return PageControl1->currentWidget() == TS_Giga ? GigaTrunkList : TrunkList;
}

void TPort_Trunk::BT_RefreshClick()
{
    CvSnmpOIDsListviewControl* list = PageList();
    list->Refresh(1);
    list->Wait(1, 0);
}

// The test covers page changes that arrive before FormCreate has made both lists.
void TPort_Trunk::PageControl1Change()
{
    if (TrunkList && GigaTrunkList)
        BT_RefreshClick();
}

// Shows the boxes from first up to first + count - 1 and hides the others. Giga labels repeat 1, 2
// for each slot. Otherwise the label is firstLabel + i, so with firstLabel 9 the box at index 2
// reads 11.
void TPort_Trunk::showPortBoxes(int first, int count, int firstLabel, bool giga)
{
    // Members nobody knows (the chosen group's answered in a wrong type) stay shut, as the list
    // showed them: leaving a box would give a member the agent never said.
    CvSnmpOIDsListviewControl* chosen = LV_Giga->selected() ? GigaTrunkList : TrunkList;
    // A selection in the giga list takes precedence over one in the other list when deciding whose
    // member value is checked.
    const bool unknown = chosen && chosen->RowEditors().ShowsUnknown(kRowMember);
    for (int i = 0; i < 16; ++i) {
        const bool shown = i >= first && i < first + count;
        CB[size_t(i)]->setVisible(shown);
        CB[size_t(i)]->setEnabled(!unknown);
        Labels[size_t(i)]->setVisible(shown);
        Labels[size_t(i)]->setText(QString::number(giga ? i % 2 + 1 : firstLabel + i));
    }
}

// Lays out the member boxes for the chosen group. Slots with 12 or 16 ports show the ports of one
// half; any other count gets the giga layout, with two boxes for each of the eight slots.
void TPort_Trunk::LV_TrunkClick()
{
    // Both lists write to the same editors, so neither may still have a read open when the values
    // are used below.
    TrunkList->Wait(1, 0);
    GigaTrunkList->Wait(1, 0);
    // Before any group has been selected there is nothing to lay out.
    const int i = CB_Index->currentIndex();
    if (i < 0 || (!LV_Trunk->selected() && !LV_Giga->selected()))
        return;
    // Index 6 ("Slot4.1") gives slot (6 + 2) / 2 = 4 and half 7 % 2 = 1; index 7 ("Slot4.2") gives
    // slot 4 and half 0. So 1 means the first half and 0 the second.
    SelectedTrunkSlot = (i + 2) / 2;
    SelectedTrunkHalf = (i + 1) % 2;
    LB_Member->setText(QString("Slot%1").arg(SelectedTrunkSlot));
    LB_Member->setVisible(true);
    // A port of "0" means the group has no anchor, and its state cannot be changed until it has
    // one.
    CB_Status->setEnabled(ED_Port->text() != "0");
    const int ports = slotPortCount(Chassis, SelectedTrunkSlot);
    if (ports == 16 || ports == 12) {
        LB_Giga->setText("10/100M Port");
        LB_Giga->setVisible(true);
        for (QLabel* s : LB_S)
            s->setVisible(false);
        ED_Port->setEnabled(true);
        const int firstPort = SelectedTrunkHalf ? 1 : 9;
        // The second half ends at 12 on a 12-port slot, so it shows four boxes (9 to 12) where a
        // 16-port slot shows eight.
        const int lastPort = SelectedTrunkHalf ? 8 : ports == 12 ? 12 : 16;
        // The anchor port is limited to the ports of the chosen half, the same ones that get boxes
        // on the next line.
        TrunkList->AddRowConstraint(kRowPort, 2, firstPort, lastPort, false);
        showPortBoxes(0, lastPort - firstPort + 1, firstPort, false);
        return;
    }
    LB_Giga->setText("Giga Port");
    LB_Giga->setVisible(true);
    for (QLabel* s : LB_S)
        s->setVisible(true);
    showPortBoxes(0, 16, 1, true);
    for (int t = 1; t <= kSlots; ++t) {
        if (slotPortCount(Chassis, t) == 2)
            continue;
        // Slot t owns boxes 2t - 2 and 2t - 1, so slot 5 owns CB[8] and CB[9]. Slots without
        // exactly two ports cannot supply giga members, so their boxes are locked.
        CB[size_t(2 * t - 2)]->setEnabled(false);
        CB[size_t(2 * t - 1)]->setEnabled(false);
    }
    LB_Member->setText(LB_Member->text() + (SelectedTrunkHalf ? "Port1" : "Port2"));
    ED_Port->setEnabled(false);
    // Has to come last, because it takes the enabled state set above as its starting point.
    UpdateGigaMemberBoxes();
}

// Locks ports that already belong to a giga group, so that a port cannot be picked for two groups.
// It starts from the boxes enabled now, strikes out every member found in the list, and then opens
// what is left plus the boxes that are checked.
void TPort_Trunk::UpdateGigaMemberBoxes()
{
    // The smaller of the displayed count and the real number of lines is used, so a count larger
    // than the list cannot lead past its end.
    const int n = std::min(AtolText(ST_Sample->text().toStdString()), LV_Giga->items().count());
    std::array<bool, 16> free{};
    for (size_t k = 0; k < 16; ++k)
        free[k] = CB[k]->isEnabled();
    for (int item = 0; item < n; ++item) {
        // An item's own caption is column 0 and subitems count from the next one, hence the row
        // number minus one.
        const CvBinaryString member(LV_Giga->items().item(item)->subItem(kRowMember - 1));
        // Bit 0 is the highest bit of the first byte: box 10 is tested in byte 1 with 0x80 >> 2 =
        // 0x20. Boxes past the end of a short value count as not being members.
        for (size_t bit = 0; bit < 16; ++bit)
            if (bit / 8 < member.Length() && (member.Data()[bit / 8] & (0x80 >> (bit % 8))))
                free[bit] = false;
    }
    // The checked boxes are the chosen group's own members. The loop above struck them out as
    // well, so they are opened again here to let the user remove them.
    for (size_t k = 0; k < 16; ++k)
        CB[k]->setEnabled(free[k] || CB[k]->isChecked());
}

// With full false, the anchor and state rows are left out of the write by clearing their selected
// flags. The table is shared by both lists, so the flags are set back right after Apply; otherwise
// later writes from either page would lack these rows. Returns false only when the wait ends in
// CV_STATE_FAILED.
bool TPort_Trunk::applyGroup(CvSnmpOIDsListviewControl* list, bool full)
{
    if (!full) {
        PortTrunkOIDs[kRowAnchor].selected = 0;
        PortTrunkOIDs[kRowTrunkState].selected = 0;
    }
    list->Apply(1, 0, 0);
    PortTrunkOIDs[kRowAnchor].selected = 1;
    PortTrunkOIDs[kRowTrunkState].selected = 1;
    return list->Wait(1, 0) != CV_STATE_FAILED;
}

std::string TPort_Trunk::selectedAnchor(const CvSnmpOIDsListviewControl* list) const
{
    // The anchor port of the group chosen on the page, as its line was read.
    return list->Record().ChosenLineField(kRowPort).value;
}

// Chooses among four cases by the anchor as read and the port as typed: no anchor and none typed,
// a first anchor, a moved anchor, or the same one. Members are written on their own before a new
// or moved anchor, so the port is already in the group when it becomes the anchor.
void TPort_Trunk::BT_SetClick()
{
    // The page in front writes the group chosen on it, and nothing without one.
    CvSnmpOIDsListviewControl* list = PageList();
    if (list->CheckWrite(1) != 0)
        return;
    const std::string port = ED_Port->text().toStdString();
    // The giga page is left out because its port edit is disabled, and "0" is let through because
    // it stands for no anchor.
    if (PageControl1->currentWidget() == TS_100M && port != "0") {
        const int p = AtolText(port);
        // Both halves use the first eight boxes, so port 11 is checked against box 3 and port 5
        // against box 5.
        const int box = p > 8 ? p - 8 : p;
        if (box < 1 || box > 16 || !CB[size_t(box - 1)]->isChecked()) {
            plat::ShowMessage("Anchor Port must be in the members!");
            return;
        }
    }
    const std::string anchor = ED_Anchor->text().toStdString();
    if (anchor == "0" && port == "0") {
        applyGroup(list, false);
    } else if (anchor == "0") {
        // A group that had no anchor gets one: members first, then the anchor in its slot.
        applyGroup(list, false);
        // With no anchor there is nothing to derive the slot from, so the clicked slot is supplied
        // by hand. It has to be set before the full write, whose anchor is worked out from slot
        // and port.
        ED_Slot->setText(QString::number(SelectedTrunkSlot));
        list->SetComputed(kRowSlot, std::to_string(SelectedTrunkSlot), {{nullptr, 0}});
        applyGroup(list, true);
    } else if (port != selectedAnchor(list)) {
        // The anchor moves.
        const bool clear = CB_Status->currentIndex() == kStateClear;
        // The choice of "clear" is noted before the first write. The full write is then repeated
        // for the other states, but a group being cleared gets it just once.
        applyGroup(list, false);
        applyGroup(list, true);
        if (!clear)
            applyGroup(list, true);
    } else {
        applyGroup(list, true);
    }
    // Reached after each of the four cases, so the list shows what the agent now holds and not
    // what was typed.
    BT_RefreshClick();
}

} // namespace vsm9000
