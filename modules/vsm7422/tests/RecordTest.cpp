// Every settings form of the VSM-7422 module against one simulated switch, each page as the
// form's record holds it (modules/common/tests/FormRecordCases.h): no other page's row, no
// wrong-typed field, nothing after a failed read, and a typed entry written after a line was
// chosen and let go. The test fails when a writable table of the module is on none of the forms.
#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleCommandLine.h>
#include <modules/common/tests/FormRecordCases.h>
#include <modules/vsm7422/Vsm7422Forms.h>
#include <modules/vsm7422/Vsm7422MainForm.h>
#include <modules/vsm7422/Vsm7422Tables.h>
#include <plat/testing/GuiTest.h>

#include <cstdlib>
#include <memory>

namespace {

using modules::testing::AgentData;
using modules::testing::CheckFormRecord;
using namespace vsm7422;

constexpr const char* kModel = "vsm7422";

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

class RecordTest : public ::testing::TestWithParam<FormEntry> {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::ensureApplication();
        runtime_ = new orvtest::TempDir;
        setenv("XDG_RUNTIME_DIR", runtime_->path().c_str(), 1);
        setenv("ORV_USER_DIR", runtime_->file("user").c_str(), 1);
        agent_ = new orvtest::SimSwitch(kModel);
        data_ = new AgentData(kModel);
        modules::ModuleArguments args;
        args.address = "127.0.0.1";
        args.readCommunity = "public";
        args.writeCommunity = "private";
        main_ = CreateMainForm(args);
    }
    static void TearDownTestSuite()
    {
        delete main_;
        main_ = nullptr;
        devlib::DestroySnmpSession();
        delete data_;
        delete agent_;
        delete runtime_;
    }
    static orvtest::TempDir* runtime_;
    static orvtest::SimSwitch* agent_;
    static AgentData* data_;
    static TMain_Form* main_;
};

orvtest::TempDir* RecordTest::runtime_ = nullptr;
orvtest::SimSwitch* RecordTest::agent_ = nullptr;
AgentData* RecordTest::data_ = nullptr;
TMain_Form* RecordTest::main_ = nullptr;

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
