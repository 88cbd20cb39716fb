/*
 * Builds three tabbed pages from one table of control specs and lets a single set of buttons serve
 * them. ActiveControl maps the tab in front to its control, and Refresh and Set go through it, so
 * a page is read or written alone. FormCreate lets the shared builder lay out the form and then
 * adjusts the result: it renames the tab widget, adds the button column and replaces the
 * page-change handler.
 */
#include "Vlangmrp.h"

#include "FormConventions.h"
#include "Multicast.h"
#include "Q802Tables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <plat/Controls.h>

#include <QPushButton>
#include <QTabWidget>

namespace vsm9000 {

using namespace modules;
using namespace devlib;

TVlan1q_PortSetting* Vlan1q_PortSetting = nullptr;

namespace {

// The client is 560 + 106 = 666 wide: the pages take the first 560, and the buttons start 8
// further right, at 568.
constexpr int kPagesWidth = 560;
constexpr int kGarpHeight = 420;
constexpr int kGarpColumn = 106;
constexpr uint32_t kListFlags = CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES;

const EditorSpec kSwitchEditors[] = {{0, EditorKind::Combo, "CB_GMRP", "Switch GMRP"}, {}};
const EditorSpec kGmrpEditors[] = {{1, EditorKind::Combo, "CB_GMRPStatus", "GMRP Status"}, {}};
// The leading number is the column in the table, not the place on the page: PVID is column 1
// though it is listed after ingress filtering, column 2.
const EditorSpec kGvrpEditors[] = {{0, EditorKind::Combo, "CB_Port", "Port"},
                                   {2, EditorKind::Combo, "CB_Ingress", "Ingress Filtering"},
                                   {1, EditorKind::Edit, "ED_VLANID", "PVID"},
                                   {3, EditorKind::Combo, "CB_GVRPStatus", "GVRP Status"},
                                   {}};
// The buttons and the row counter serve all three pages; they stand beside them.
const ControlSpec kGarpControls[] = {{.name = "GMRPSet",
                                      .kind = ControlKind::Edits,
                                      .table = ChassisGmrpSwitchOIDs,
                                      .flags = CV_FLAG_SCALAR0,
                                      .statusName = "Port GMRP Status",
                                      .editors = kSwitchEditors,
                                      .countLabel = false,
                                      .pageCaption = "GMRP Setting"},
                                     {.name = "GMRP",
                                      .table = ChassisGmrpPortOIDs,
                                      .mode = CV_MODE_TABLE,
                                      .flags = kListFlags,
                                      .listName = "LV_GMRP",
                                      .statusName = "Port GMRP",
                                      .editors = kGmrpEditors,
                                      .countLabel = false,
                                      .pageCaption = "GMRP Control"},
                                     {.name = "GVRP",
                                      .table = ChassisGvrpPortOIDs,
                                      .mode = CV_MODE_TABLE,
                                      .flags = kListFlags | CV_FLAG_OWN_INSTANCE,
                                      .listName = "LV_GVRP",
                                      .statusName = "Port GVRP",
                                      .editors = kGvrpEditors,
                                      .countLabel = false,
                                      .pageCaption = "GVRP Control"},
                                     {}};

} // namespace

TVlan1q_PortSetting::TVlan1q_PortSetting(QWidget* owner, TChassisWindow* chassis)
    : TSettingsForm(owner, "Vlan1q_PortSetting"), Chassis(chassis)
{
    // Set before FormCreate, so that the global already names this form while its controls are
    // built.
    Vlan1q_PortSetting = this;
    FormCreate();
}

TVlan1q_PortSetting::~TVlan1q_PortSetting()
{
    // Cleared only while it still names this form; if a newer one has taken the global over, that
    // pointer must survive the older form's end.
    if (Vlan1q_PortSetting == this)
        Vlan1q_PortSetting = nullptr;
}

void TVlan1q_PortSetting::FormCreate()
{
    // Built with the switch-wide page first, which is read at once; the port pages are read when
    // they are chosen.
    build(FormSpec{"Port Setting", kPagesWidth, kGarpHeight, kGarpControls, "Memo_VLANPort"});
    GmrpSwitch = dynamic_cast<CvSnmpSVIOIDsEditsControl*>(Built.control("GMRPSet"));
    GmrpPorts = ListControl("GMRP");
    GvrpPorts = ListControl("GVRP");
    PageControl1 = qobject_cast<QTabWidget*>(Widget("PageControl"));
    PageControl1->setObjectName("PageControl1");
    // Entered under the new name as well, so that lookups in Built.widgets by "PageControl1" find
    // the tab widget.
    Built.widgets["PageControl1"] = PageControl1;

    // The column of buttons beside the pages; the lists take the pages' width.
    // The memo follows the client's width; the pages keep theirs.
    setClientSize(kPagesWidth + kGarpColumn, kGarpHeight);
    plat::setAnchors(PageControl1, plat::akLeft | plat::akTop | plat::akBottom);
    for (const char* name : {"LV_GMRP", "LV_GVRP"})
        if (QWidget* list = Widget(name))
            list->resize(PageControl1->width() - 24, list->height());
    AddButtonColumn(
        Built, client(), kPagesWidth + 8, 8, "ST_Count",
        {{"BT_Refresh", "Refresh"}, {"BT_Set", "Set"}, {"BT_Multicast", "Multicast"}, {"BT_Close", "Close"}});
    Widget("BT_Close")->hide();
    QWidget* count = Widget("ST_Count");
    // Both lists report to the same memo and the same counter, which is why their specs ask for no
    // count label of their own.
    GmrpPorts->SetStatusTarget("Port GMRP", Widget("Memo_VLANPort"), count);
    GvrpPorts->SetStatusTarget("Port GVRP", Widget("Memo_VLANPort"), count);

    // A page change reads the page's control alone.
    QObject::disconnect(PageControl1, &QTabWidget::currentChanged, this, nullptr);
    // The disconnect has to come first: with a null slot it drops every connection from this
    // signal to the form, and placed after this line it would drop the new one too.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    onClick("BT_Refresh", [this] { BT_RefreshClick(); });
    onClick("BT_Set", [this] { BT_SetClick(); });
    onClick("BT_Multicast", [this] { BT_MulticastClick(); });
    onClick("BT_Close", [this] { closeForm(); });
}

// Follows the order of kGarpControls: index 0 is the switch-wide page, 1 GMRP per port, 2 GVRP per
// port. A page added or moved there needs its case changed here. Any other index, such as the -1
// of a tab widget without pages, falls back to the switch-wide control.
CvSnmpOIDsControl* TVlan1q_PortSetting::ActiveControl() const
{
    switch (PageControl1->currentIndex()) {
    case 1: return GmrpPorts;
    case 2: return GvrpPorts;
    default: return GmrpSwitch;
    }
}

// Runs on a change of page only, not at creation, so the Multicast button shows on the first page
// until the user first leaves it; from then on it shows on page 1 alone.
void TVlan1q_PortSetting::PageControl1Change()
{
    Widget("BT_Multicast")->setVisible(PageControl1->currentIndex() == 1);
    BT_RefreshClick();
}

// Waits for the answer, so the page's values are in place when a page change returns.
void TVlan1q_PortSetting::BT_RefreshClick()
{
    CvSnmpOIDsControl* control = ActiveControl();
    control->Refresh(1);
    control->Wait(1, 0);
}

// Unlike the refresh, does not wait here; code that needs the outcome has to wait until the active
// control is idle.
void TVlan1q_PortSetting::BT_SetClick()
{
    ActiveControl()->Apply(1, 1, 0);
}

void TVlan1q_PortSetting::BT_MulticastClick()
{
    ShowSettingsForm<TMulticastForm>(this, Chassis);
}

} // namespace vsm9000
