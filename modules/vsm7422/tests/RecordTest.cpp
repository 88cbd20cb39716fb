// Every settings form of the VSM-7422 module against one simulated switch, each page as the
// form's record holds it (modules/common/tests/FormRecordCases.h): no other page's row, no
// wrong-typed field, nothing after a failed read, and a typed entry written after a line was
// chosen and let go. The test fails when a writable table of the module is on none of the forms.
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7422/Vsm7422Forms.h>
#include <modules/vsm7422/Vsm7422MainForm.h>
#include <modules/vsm7422/Vsm7422Tables.h>
#include <plat/testing/GuiTest.h>

#include <memory>

namespace {

using modules::testing::AgentData;
using modules::testing::CheckFormRecord;
using namespace vsm7422;

constexpr char kModel[] = "vsm7422";

struct FormEntry {
    const char* name;
    std::function<plat::Form*(const TMain_Form&)> open;
};

// The settings forms that write, each made as its menu item makes it (those that only show what
// they read are left out).
const FormEntry kForms[] = {
    {"BandwidthGeneral", [](const TMain_Form& m) { return new TBWGeneralForm(m); }},
    {"DeviceControl", [](const TMain_Form& m) { return new TDeviceCtrlForm(m); }},
    {"IngressPortControl", [](const TMain_Form& m) { return new TBWIngrPortForm(m); }},
    {"EgressPortControl", [](const TMain_Form& m) { return new TBWEgressPortForm(m); }},
    {"PortFlowControl", [](const TMain_Form& m) { return new TPortFlowCtrlForm(m); }},
    {"PortLock", [](const TMain_Form& m) { return new TPortLockForm(m); }},
    {"ClassOfService", [](const TMain_Form& m) { return new TCosForm(m); }},
    {"DiffServ", [](const TMain_Form& m) { return new TDiffForm(m); }},
};

using RecordTest = modules::testing::FormRecordSuite<TMain_Form, FormEntry, kModel, CreateMainForm>;

TEST_P(RecordTest, EveryPageWritesWhatItsRecordHolds)
{
    ASSERT_NE(nullptr, main_);
    std::unique_ptr<plat::Form> form(GetParam().open(*main_));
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
        std::unique_ptr<plat::Form> form(entry.open(*main_));
        modules::testing::Settle(form.get());
        for (const devlib::OidDescriptor* t : modules::testing::FormTables(form.get()))
            written.insert(t);
    }
    for (const modules::ModuleTable& t : ModuleTables())
        if (modules::testing::HasWritableRow(t.table))
            EXPECT_TRUE(written.count(t.table)) << t.name << " is written by no form of the list";
}

} // namespace
