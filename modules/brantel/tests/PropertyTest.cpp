// Random use of every form Brantel opens for a /T value it knows, against the simulated switch
// answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
#include <modules/brantel/BrantelForms.h>
#include <modules/brantel/Mainform.h>
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>

#include <memory>

namespace {

// What the forms' buttons give of themselves: the judge's own table, beside what the switch
// answered and what the test's user entered.
using modules::testing::Give;

const modules::testing::ButtonGives kGives = {
    // A VLAN's IGMP row: created by Add ("createAndGo"), taken away by Remove ("destroy").
    {"IGMPForm", "Add", "1.3.6.1.4.1.32473.12.2.3.3.1.7", 2, {"4"}, {}, Give::Must},
    {"IGMPForm", "Remove", "1.3.6.1.4.1.32473.12.2.3.3.1.7", 2, {"6"}, {}, Give::Must},
    {"Trap_Receiver", "Add/Modify", "1.3.6.1.4.1.32473.12.1.4.1.1.3", 2, {"3"}, {}, Give::Must},
    {"Trap_Receiver", "Remove", "1.3.6.1.4.1.32473.12.1.4.1.1.3", 2, {"2"}, {}, Give::Must},
};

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
    modules::testing::Walk walk;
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
        walk.Tried("/T" + name, probe != nullptr);
        if (probe && modules::testing::WritesSomething(probe.get()))
            walk.Add({"/T" + name, probe->objectName().toStdString(), run}, *probe);
    }
    modules::testing::RunFormProperty(walk, *agent_, *data_, kGives, modules::testing::kSuiteSeeds);
}

TEST(ButtonGivesTest, EachListedValueIsGivenByItsButtonOnly)
{
    modules::testing::ExpectEachListedValueGiven(kGives);
}

} // namespace
