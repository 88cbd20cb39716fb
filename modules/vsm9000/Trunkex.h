#pragma once
// The port trunking form: the chassis's sixteen trunk groups, those of 10/100 module slots and
// those of gigabit module slots on two pages, one set of editors for the group selected on
// either. Members are check boxes laid out for the module kind of the group's slot; the anchor
// port is edited as a port of the slot; the Sets go out in the order the chassis needs.
#include "ChassisWindow.h"

#include <devlib/core/OidDescriptor.h>
#include <plat/Form.h>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace plat {
class ListView;
class StaticText;
} // namespace plat

namespace devlib {
class CvSnmpOIDsListviewControl;
struct CvSnmpError;
} // namespace devlib

namespace vsm9000 {

class TPort_Trunk : public plat::Form {
public:
    TPort_Trunk(QWidget* owner, TChassisWindow* chassis);
    ~TPort_Trunk() override;

    void FormCreate();
    void BT_RefreshClick();
    void BT_SetClick();
    void LV_TrunkClick();
    void PageControl1Change();
    void BuildTrunkRowFilter(int speedClass);
    void UpdateGigaMemberBoxes();
    void ForwardStatus(uint32_t count, const devlib::CvSnmpError& result);
    // The list of the page in front.
    devlib::CvSnmpOIDsListviewControl* PageList() const;

    devlib::CvSnmpOIDsListviewControl* TrunkList = nullptr;
    devlib::CvSnmpOIDsListviewControl* GigaTrunkList = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TS_100M = nullptr;
    QWidget* TS_Giga = nullptr;
    plat::ListView* LV_Trunk = nullptr;
    plat::ListView* LV_Giga = nullptr;
    plat::StaticText* ST_Sample = nullptr;
    QPushButton* BT_Refresh = nullptr;
    QPushButton* BT_Set = nullptr;
    QPushButton* BT_Close = nullptr;
    QLineEdit* ED_GroupName = nullptr;
    QComboBox* CB_Status = nullptr;
    QLineEdit* ED_Port = nullptr;
    QLineEdit* ED_Anchor = nullptr;
    QLineEdit* ED_Slot = nullptr;
    QComboBox* CB_Index = nullptr;
    plat::StaticText* ST_Master = nullptr;
    QLineEdit* ED_Index = nullptr;
    QLabel* LB_Member = nullptr;
    QLabel* LB_Giga = nullptr;
    std::array<QLabel*, 8> LB_S{};    // LB_S1 .. LB_S8
    std::array<QLabel*, 16> Labels{}; // Label1 .. Label16
    std::array<QCheckBox*, 16> CB{};  // CB_1 .. CB_16
    QPlainTextEdit* Memo_Information = nullptr;

    // The filter being built, and the slot (1 .. 8) and half (1 for group 2t - 1, 0 for 2t) of
    // the group selected last.
    std::string PortTrunkFilter;
    int SelectedTrunkSlot = 0;
    int SelectedTrunkHalf = 0;

    TChassisWindow* const Chassis;

private:
    void createControls();
    devlib::CvSnmpOIDsListviewControl* createList(plat::ListView* list, int speedClass);
    // A Set of the group the page's list names: all four writable objects, or (short) name and
    // members only; false when it failed or was refused.
    bool applyGroup(devlib::CvSnmpOIDsListviewControl* list, bool full);
    void showPortBoxes(int first, int count, int firstLabel, bool giga);
    // The anchor port of the group chosen in the list, as its line was read.
    std::string selectedAnchor(const devlib::CvSnmpOIDsListviewControl* list) const;
};

extern TPort_Trunk* Port_Trunk;
extern devlib::OidDescriptor PortTrunkOIDs[];

} // namespace vsm9000
