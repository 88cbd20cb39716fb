// Every form Brantel opens by its table parameter, against one simulated switch, each page as the
// form's record holds it (modules/common/tests/FormRecordCases.h): no other page's row, no
// wrong-typed field, nothing after a failed read, and a typed entry written after a line was
// chosen and let go. The test fails when a writable table of the program is on none of the forms.
#include <devlib/core/CvSnmpControl.h>
#include <modules/brantel/BrantelForms.h>
#include <modules/brantel/BrantelTables.h>
#include <modules/brantel/Mainform.h>
#include <modules/common/ModuleCommandLine.h>
#include <modules/common/tests/FormRecordCases.h>
#include <plat/testing/GuiTest.h>

#include <cstdlib>
#include <memory>

namespace {

using modules::testing::AgentData;
using modules::testing::CheckFormRecord;
using namespace brantel;

constexpr const char* kModel = "vsm7422";

// The table parameters of the command line, each naming one form.
const char* const kForms[] = {"Brantel_BasicInfo", "Brantel_Trap",      "Brantel_IPConf",
                              "Brantel_BasicConf", "Brantel_PortTrunk", "Brantel_PortMirror",
                              "Brantel_IGMP",      "Brantel_IGMPInfo",  "Brantel_IGMPQueryInfo"};

class RecordTest : public ::testing::TestWithParam<const char*> {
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
        main_ = new TMain_Form(args);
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
    std::unique_ptr<plat::Form> form(CreateBrantelForm(GetParam(), *main_));
    ASSERT_NE(nullptr, form);
    // A form that only shows what it reads has no page to check.
    if (modules::testing::WritingPages(form.get()).empty())
        GTEST_SKIP() << GetParam() << " writes nothing";
    form->show();
    CheckFormRecord(form.get(), *agent_, *data_);
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(RecordTest, EveryWritableTableIsOnAFormOfTheList)
{
    std::set<const devlib::OidDescriptor*> written = modules::testing::FormTables(main_);
    for (const char* name : kForms) {
        std::unique_ptr<plat::Form> form(CreateBrantelForm(name, *main_));
        ASSERT_NE(nullptr, form) << name;
        modules::testing::Settle(form.get());
        for (const devlib::OidDescriptor* t : modules::testing::FormTables(form.get()))
            written.insert(t);
        // The trap receivers' form keeps the trap switch's form for its button.
        if (auto* receivers = dynamic_cast<TTrap_Receiver*>(form.get()))
            for (const devlib::OidDescriptor* t : modules::testing::FormTables(receivers->Trap_Set))
                written.insert(t);
    }
    for (const modules::ModuleTable& t : ModuleTables())
        if (modules::testing::HasWritableRow(t.table))
            EXPECT_TRUE(written.count(t.table)) << t.name << " is written by no form of the list";
}

} // namespace
