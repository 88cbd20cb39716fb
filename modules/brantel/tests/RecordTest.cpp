// Every form Brantel opens by its table parameter, against one simulated switch, each page as the
// form's record holds it (modules/common/tests/FormRecordCases.h): no other page's row, no
// wrong-typed field, nothing after a failed read, and a typed entry written after a line was
// chosen and let go. The test fails when a writable table of the program is on none of the forms.
#include <modules/brantel/BrantelForms.h>
#include <modules/brantel/BrantelTables.h>
#include <modules/brantel/Mainform.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <plat/testing/GuiTest.h>

#include <memory>

namespace {

using modules::testing::AgentData;
using modules::testing::CheckFormRecord;
using namespace brantel;

constexpr char kModel[] = "vsm7422";

// The table parameters of the command line, each naming one form.
const char* const kForms[] = {"Brantel_BasicInfo", "Brantel_Trap",      "Brantel_IPConf",
                              "Brantel_BasicConf", "Brantel_PortTrunk", "Brantel_PortMirror",
                              "Brantel_IGMP",      "Brantel_IGMPInfo",  "Brantel_IGMPQueryInfo"};

// The main window as the program opens it from its command line.
TMain_Form* OpenMain(const modules::ModuleArguments& args)
{
    return new TMain_Form(args);
}

using RecordTest = modules::testing::FormRecordSuite<TMain_Form, const char*, kModel, OpenMain>;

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
