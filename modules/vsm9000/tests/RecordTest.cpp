// Every settings form of the chassis module against one simulated chassis, each page as the form's
// record holds it (modules/common/tests/FormRecordCases.h), in the VLAN mode the form is used in:
// no other page's row, no wrong-typed field, nothing after a failed read, and a typed entry
// written after a line was chosen and let go. The test fails when a writable table of the module
// is on none of the forms.
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm9000/ChassisTables.h>
#include <modules/vsm9000/ChassisVlanTables.h>
#include <modules/vsm9000/Igmpforms.h>
#include <modules/vsm9000/Ipinterface.h>
#include <modules/vsm9000/MacFilter.h>
#include <modules/vsm9000/MacVlanForms.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/Multicast.h>
#include <modules/vsm9000/PortBaseDefaultEntry.h>
#include <modules/vsm9000/PortBaseStaticEntry.h>
#include <modules/vsm9000/PortControl.h>
#include <modules/vsm9000/Portconfig.h>
#include <modules/vsm9000/Q802Tables.h>
#include <modules/vsm9000/Q802forwarding.h>
#include <modules/vsm9000/Q802macfilter.h>
#include <modules/vsm9000/STPPortSet.h>
#include <modules/vsm9000/STPSet.h>
#include <modules/vsm9000/Sniff.h>
#include <modules/vsm9000/StaticForward.h>
#include <modules/vsm9000/Systemconfig.h>
#include <modules/vsm9000/Trapmanager.h>
#include <modules/vsm9000/Trunkex.h>
#include <modules/vsm9000/Vlangmrp.h>
#include <modules/vsm9000/Vlanport.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>

#include <QLineEdit>

#include <memory>

namespace {

using modules::testing::AgentData;
using modules::testing::CheckFormRecord;
using namespace vsm9000;

constexpr char kModel[] = "vsm9000";
constexpr const char* kCurrentMode = "1.3.6.1.4.1.32473.11.28.2.8.1.2.0";
constexpr int kDisable = 2;
constexpr int kIeee8021Q = 4;
constexpr int kPortBase = 5;

struct FormEntry {
    const char* name;
    int vlanMode;
    std::function<plat::Form*(TMain*)> open;
};

// An 802.1Q VLAN's table form as the VLAN form's link opens it: for VLAN 10.
template <typename T>
plat::Form* forVlan10(T* form, devlib::CvSnmpOIDsListviewControl* list)
{
    form->ST_VLANID->setText("10");
    list->SetRowFilter("0=10");
    list->Refresh(1);
    return form;
}

// The settings forms that write, each made as its menu item or its opener makes it, in the VLAN
// mode whose menu opens it (those that only show what they read are left out).
const FormEntry kForms[] = {
    {"System", kDisable, [](TMain*) { return new TSystemConfigForm(nullptr); }},
    {"IpInterface", kDisable, [](TMain*) { return new TIP_Interface(nullptr); }},
    {"TrapSet", kDisable, [](TMain*) { return new TTrap_Set(nullptr); }},
    {"TrapReceivers", kDisable, [](TMain*) { return new TTrap_Receiver(nullptr); }},
    {"StpBridge", kDisable, [](TMain*) { return new TSTP_Setting(nullptr); }},
    {"StpPorts", kDisable, [](TMain* m) { return new TStpPort(nullptr, m); }},
    {"PortTrunking", kDisable, [](TMain* m) { return new TPort_Trunk(nullptr, m); }},
    {"Mirroring", kDisable, [](TMain* m) { return new TSniffCtrl(nullptr, m); }},
    {"IgmpSetting", kDisable, [](TMain*) { return new TIGMP_Setting(nullptr); }},
    {"IgmpControl", kDisable, [](TMain*) { return new TIGMP_Ctrl_Table(nullptr); }},
    {"StaticForwardingDisable", kDisable, [](TMain* m) { return new TStatic_Forward(nullptr, m); }},
    {"MacFilteringDisable", kDisable, [](TMain* m) { return new TMac_Filter_Table(nullptr, m); }},
    {"StaticForwardingPortBase", kPortBase, [](TMain* m) { return new TStatic_Forward(nullptr, m); }},
    {"MacFilteringPortBase", kPortBase, [](TMain* m) { return new TMac_Filter_Table(nullptr, m); }},
    {"MacVlan", kDisable, [](TMain*) { return new TMACVLANForm(nullptr); }},
    {"PortBaseStaticEntry", kPortBase, [](TMain* m) { return new TStaticEntry(nullptr, m); }},
    {"Q802Vlan", kIeee8021Q, [](TMain* m) { return new TVLANPortSetting(nullptr, m); }},
    {"Q802PortSetting", kIeee8021Q, [](TMain* m) { return new TVlan1q_PortSetting(nullptr, m); }},
    {"Q802Forwarding", kIeee8021Q,
     [](TMain* m) {
         auto* f = new Tq802ForwardingForm(nullptr, m);
         return forVlan10(f, f->Forwarding);
     }},
    {"Q802MacFiltering", kIeee8021Q,
     [](TMain*) {
         auto* f = new Tq802_MacFilter(nullptr);
         return forVlan10(f, f->MacFilter);
     }},
    {"Multicast", kIeee8021Q, [](TMain* m) { return new TMulticastForm(nullptr, m); }},
    {"PortConfig", kDisable, [](TMain* m) { return new TPortConfigForm(nullptr, m); }},
    // As the port list's button opens it for slot 1, port 2.
    {"PortControl", kDisable,
     [](TMain*) {
         auto* f = new TPortControlForm(nullptr);
         f->ST_ModuleNo->setText("1");
         f->ST_PortNo->setText("2");
         f->PortControl->SetSubIndex("1.2");
         f->PortControl->Refresh(1);
         return f;
     }},
};

class RecordTest : public modules::testing::FormRecordSuite<TMain, FormEntry, kModel, CreateMainForm> {
protected:
    // The chassis in `mode`, as the main window reads it.
    static void InMode(int mode)
    {
        agent_->control(std::string("set ") + kCurrentMode + " 2 " + std::to_string(mode));
        main_->VlanModeReader->Refresh(1);
        main_->VlanModeReader->Wait(1, 0);
    }
};

TEST_P(RecordTest, EveryPageWritesWhatItsRecordHolds)
{
    ASSERT_NE(nullptr, main_);
    InMode(GetParam().vlanMode);
    std::unique_ptr<plat::Form> form(GetParam().open(main_));
    form->show();
    CheckFormRecord(form.get(), *agent_, *data_);
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormEntry>& info) { return info.param.name; });

// What the user leaves as it is goes back as the agent answered it: an IGMP status of 4, which
// reads "disabled" as 2 does, a hello time of 250 hundredths, which the form shows as 2 s, and
// numbers past their edit's digits or range.
TEST_F(RecordTest, UntouchedFieldsGoBackAsAnswered)
{
    ASSERT_NE(nullptr, main_);
    InMode(kDisable);
    auto chooseLine = [](const char* list, const char* caption) {
        return [list, caption](plat::Form* f) {
            auto* lv = f->findChild<plat::ListView*>(list);
            ASSERT_NE(nullptr, lv) << list;
            plat::ListItem* item = lv->findCaption(caption);
            ASSERT_NE(nullptr, item) << caption;
            lv->setSelected(item);
            if (lv->OnClick)
                lv->OnClick(lv);
        };
    };
    auto changeMaxAge = [](plat::Form* f) { plat::testing::typeInto(f->findChild<QLineEdit*>("Edit_MaxAge"), "21"); };
    const modules::testing::UntouchedFieldCase cases[] = {
        {"IGMP status 4, the line chosen, Set", "1.3.6.1.4.1.32473.11.28.2.7.4.1.4.1", "2 4", "4",
         [] { return new TIGMP_Ctrl_Table(nullptr); }, chooseLine("LV_IGMPCtrl", "1"), "Set"},
        {"age-out timer past its edit's digits, the line chosen, Set", "1.3.6.1.4.1.32473.11.28.2.7.4.1.3.1",
         "2 123456", "123456", [] { return new TIGMP_Ctrl_Table(nullptr); }, chooseLine("LV_IGMPCtrl", "1"), "Set"},
        {"hello time 250, only Max Age changed", "1.3.6.1.2.1.17.2.13.0", "2 250", "250",
         [] { return new TSTP_Setting(nullptr); }, changeMaxAge, "BT_Set"},
        {"bridge priority past its range, only Max Age changed", "1.3.6.1.2.1.17.2.2.0", "2 70000", "70000",
         [] { return new TSTP_Setting(nullptr); }, changeMaxAge, "BT_Set"},
    };
    for (const auto& c : cases)
        modules::testing::CheckUntouchedField(*agent_, *data_, c);
}

// Every table of the module with a writable row is written by a page of some form above, or by the
// main window's own commands.
TEST_F(RecordTest, EveryWritableTableIsOnAFormOfTheList)
{
    ASSERT_NE(nullptr, main_);
    std::set<const devlib::OidDescriptor*> written = modules::testing::FormTables(main_);
    for (const FormEntry& entry : kForms) {
        InMode(entry.vlanMode);
        std::unique_ptr<plat::Form> form(entry.open(main_));
        modules::testing::Settle(form.get());
        for (const devlib::OidDescriptor* t : modules::testing::FormTables(form.get()))
            written.insert(t);
    }
    std::vector<modules::ModuleTable> tables = ModuleTables();
    for (const modules::ModuleTable& t : VlanModuleTables())
        tables.push_back(t);
    for (const modules::ModuleTable& t : tables)
        if (modules::testing::HasWritableRow(t.table))
            EXPECT_TRUE(written.count(t.table)) << t.name << " is written by no form of the list";
}

} // namespace
