// Random use of every form Brantel opens for a /T value it knows, against the simulated switch
// answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
#include <modules/brantel/BrantelForms.h>
#include <modules/brantel/Mainform.h>
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>

#include <memory>

namespace {

using namespace brantel;

constexpr char kModel[] = "vsm7422";

TMain_Form* OpenMain(const modules::ModuleArguments& args)
{
    return new TMain_Form(args);
}

using PropertyTest = modules::testing::FormRecordSuite<TMain_Form, int, kModel, OpenMain>;

TEST_F(PropertyTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    ASSERT_NE(nullptr, main_);
    // Each opening is a new form, as each start of the program makes one.
    std::vector<modules::testing::FoundForm> forms;
    for (const std::string& name : BrantelTableParameters()) {
        auto run = [name](const modules::testing::InWindow& body) {
            std::unique_ptr<plat::Form> form(CreateBrantelForm(name, *main_));
            if (!form)
                return false;
            form->show();
            modules::testing::Settle(form.get());
            body(*form);
            form->hide();
            modules::testing::SettleAll();
            return true;
        };
        std::unique_ptr<plat::Form> probe(CreateBrantelForm(name, *main_));
        if (probe && modules::testing::WritesSomething(probe.get()))
            forms.push_back({"/T" + name, probe->objectName().toStdString(), run});
    }
    modules::testing::RunFormProperty(forms, *agent_, *data_, {1, 2});
}

} // namespace
