// Every settings form of the module against one simulated switch, each page as the form's record
// holds it (modules/common/tests/FormRecordCases.h): no other page's row, no wrong-typed field,
// nothing after a failed read, and a typed entry written after a line was chosen and let go. The
// forms are all those that write a table of the module: the test fails when a writable table is
// on none of them.
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7421g/Bridgeconfig.h>
#include <modules/vsm7421g/Forwarding.h>
#include <modules/vsm7421g/Igmpconfig.h>
#include <modules/vsm7421g/Ipconfig.h>
#include <modules/vsm7421g/Macvlan.h>
#include <modules/vsm7421g/Main.h>
#include <modules/vsm7421g/Portconfig.h>
#include <modules/vsm7421g/Portctrl.h>
#include <modules/vsm7421g/Portvlan.h>
#include <modules/vsm7421g/Q802vlan.h>
#include <modules/vsm7421g/Systemconfig.h>
#include <modules/vsm7421g/Tables.h>
#include <modules/vsm7421g/Trunkingconfig.h>
#include <plat/testing/GuiTest.h>

#include <QAction>

#include <memory>

namespace vsm7421g::testing {
namespace {

using modules::testing::AgentData;
using modules::testing::CheckFormRecord;

constexpr char kModel[] = "vsm7421g-slot1";

struct FormEntry {
    const char* name;
    std::function<plat::Form*(TMainForm*)> open;
};

// The settings forms, each made as its menu item or its opener makes it.
const FormEntry kForms[] = {
    {"System", [](TMainForm* m) { return new TSystemConfigForm(nullptr, m); }},
    {"Download", [](TMainForm* m) { return new TDownloadForm(nullptr, m); }},
    {"TcpIp", [](TMainForm* m) { return new TIPConfigForm(nullptr, m); }},
    {"TrapReceivers", [](TMainForm* m) { return new TTrapReceiversForm(nullptr, m); }},
    {"Bridge", [](TMainForm* m) { return new TBridgeConfigForm(nullptr, m); }},
    {"Trunking", [](TMainForm* m) { return new TTrunkingConfigForm(nullptr, m); }},
    {"Mirroring", [](TMainForm* m) { return new TMirroringConfigForm(nullptr, m); }},
    {"IgmpFiltering", [](TMainForm* m) { return new TIGMPConfigForm(nullptr, m); }},
    // In the 802.1Q mode, with its IGMP Control page.
    {"IgmpFilteringPerVlan",
     [](TMainForm* m) {
         QAction* q = m->Menu("CM_IEEE8021QVLANs");
         const bool was = q->isEnabled();
         q->setEnabled(true);
         auto* f = new TIGMPConfigForm(nullptr, m);
         q->setEnabled(was);
         return f;
     }},
    {"Forwarding", [](TMainForm* m) { return new TForwardingForm(nullptr, m); }},
    {"MacFiltering", [](TMainForm* m) { return new TMACFilteringForm(nullptr, m); }},
    {"Q802Vlan", [](TMainForm* m) { return new TQ802VLANForm(nullptr, m); }},
    {"VlanPort", [](TMainForm* m) { return new TVLANPortForm(nullptr, m); }},
    {"GmrpMulticast", [](TMainForm* m) { return new TGMRPMulticastForm(nullptr, m); }},
    {"PortVlan", [](TMainForm* m) { return new TPortVLANForm(nullptr, m); }},
    {"MacVlan", [](TMainForm*) { return new TMACVLANForm(nullptr); }},
    {"PortConfig", [](TMainForm*) { return new TPortConfigForm(nullptr); }},
    // As the port list's "Control..." opens it for module 1, port 1.
    {"PortControl",
     [](TMainForm*) {
         auto* f = new TPortControlForm(nullptr);
         f->ST_ModuleNo->setText("1");
         f->ST_PortNo->setText("1");
         f->PortControl->SetSubIndex("1.1");
         f->PortControl->Refresh(1);
         return f;
     }},
};

using RecordTest = modules::testing::FormRecordSuite<TMainForm, FormEntry, kModel, CreateMainForm>;

TEST_P(RecordTest, EveryPageWritesWhatItsRecordHolds)
{
    ASSERT_NE(nullptr, main_);
    std::unique_ptr<plat::Form> form(GetParam().open(main_));
    form->show();
    CheckFormRecord(form.get(), *agent_, *data_);
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormEntry>& info) { return info.param.name; });

// Every table of the module with a writable row is written by a page of some form above, or by the
// main window's own commands.
TEST_F(RecordTest, EveryWritableTableIsOnAFormOfTheList)
{
    ASSERT_NE(nullptr, main_);
    std::set<const devlib::OidDescriptor*> written = modules::testing::FormTables(main_);
    for (const FormEntry& entry : kForms) {
        std::unique_ptr<plat::Form> form(entry.open(main_));
        modules::testing::Settle(form.get());
        for (const devlib::OidDescriptor* t : modules::testing::FormTables(form.get()))
            written.insert(t);
    }
    for (const modules::ModuleTable& t : ModuleTables())
        if (modules::testing::HasWritableRow(t.table))
            EXPECT_TRUE(written.count(t.table)) << t.name << " is written by no form of the list";
}

} // namespace
} // namespace vsm7421g::testing
