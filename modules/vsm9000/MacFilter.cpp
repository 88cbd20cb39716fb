#include "MacFilter.h"

#include "ChassisVlanTables.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Dialogs.h>

#include <QComboBox>
#include <QLineEdit>

namespace vsm9000 {

using namespace modules;

TMac_Filter_Table* Mac_Filter_Table = nullptr;

namespace {

constexpr int kRowFilterVlanId = 0;
constexpr int kItemInvalid = 0;
constexpr int kItemValid = 1;

const EditorSpec kMacFilterEditors[] = {{1, EditorKind::Edit, "Edit_MAC", "MAC Address"},
                                        {0, EditorKind::Edit, "Edit_VID", "VID", false, "Label_VID"},
                                        {2, EditorKind::Combo, "Combo_State", "State", true},
                                        {}};
} // namespace

TMac_Filter_Table::TMac_Filter_Table(QWidget* owner, TChassisWindow* chassis)
    : TChassisForm(owner, "Mac_Filter_Table", chassis)
{
    FormCreate();
}

void TMac_Filter_Table::FormCreate()
{
    const ControlSpec controls[] = {
        VlanMacEntries("Filters", ChassisMacFilterOIDs, "MACFilterListView", kMacFilterEditors,
                       devlib::CV_FLAG_SIZE_CAPTIONS | devlib::CV_FLAG_SIZE_VALUES | devlib::CV_FLAG_OWN_INSTANCE),
        {}};
    FormSpec spec{"MAC Address Filtering Table", 434, 300, controls};
    spec.readAtCreate = false;
    build(spec);
    Filters = control<devlib::CvSnmpOIDsListviewControl>("Filters");
    Edit_VID = widget<QLineEdit>("Edit_VID");
    Edit_MAC = widget<QLineEdit>("Edit_MAC");
    Combo_State = widget<QComboBox>("Combo_State");
    Filters->ShowStatusEvent = [this](uint32_t count, const devlib::CvSnmpError& result) {
        if (quietSet_ && result.pduType == devlib::SNMP_PDU_SET) {
            quietSet_ = false;
            if (result.status != 0)
                return;
        }
        Filters->CvSnmpOIDsVisualControl::ShowStatus(count, result);
    };
    FollowVlanMode(Filters, kRowFilterVlanId, Edit_VID, Built.widget("Label_VID"), FixedVlanId::Hidden);
    onClick("Set", [this] { SetClick(); });
    onClick("Remove", [this] { RemoveClick(); });
    Filters->Refresh(1);
}

void TMac_Filter_Table::SetClick()
{
    if (Filters->RefusedForFailedRead())
        return;
    if (Edit_VID->text().isEmpty() || Edit_MAC->text().isEmpty()) {
        plat::ShowMessage("Please Enter VID or MAC Address!");
        return;
    }
    // The entry is written twice; the second Set is followed by a new walk.
    Combo_State->setCurrentIndex(kItemValid);
    Filters->SetCommandOf(Combo_State);
    Filters->Apply(1, 0, 0);
    Filters->Wait(1, 0);
    Filters->Apply(1, 1, 0);
}

void TMac_Filter_Table::RemoveClick()
{
    Combo_State->setCurrentIndex(kItemInvalid);
    Filters->SetCommandOf(Combo_State);
    Filters->Apply(1, 0, 0);
    Filters->Wait(1, 0);
    // The entry is normally gone by now, so the second Set's failure is no news; later requests
    // report theirs again. The walk goes out at once; a second one after the Set would run beside
    // it and the two would count their rows together.
    quietSet_ = true;
    Filters->Apply(1, 0, 0);
    Filters->Refresh(1);
}

} // namespace vsm9000
