// Random use of every form vsm7422 opens from its menus (with a port pressed) and their links,
// against the simulated switch answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7422/Vsm7422MainForm.h>

namespace {

// What the forms' buttons give of themselves: the judge's own table, beside what the switch
// answered and what the test's user entered.
using modules::testing::Give;

const modules::testing::ButtonGives kGives = {
    // A port's bandwidth control: "enabled" by Add, "disabled" by Delete. Set writes the state the
    // switch answered for the port, no command of an earlier press.
    {"BWIngrPortForm", "Add", "1.3.6.1.4.1.32473.11.36.2.1.3.3.1.6", 2, {"3"}, {}, Give::Must},
    {"BWIngrPortForm", "Delete", "1.3.6.1.4.1.32473.11.36.2.1.3.3.1.6", 2, {"2"}, {}, Give::Must},
    {"BWEgressPortForm", "Add", "1.3.6.1.4.1.32473.11.36.2.1.4.3.1.6", 2, {"3"}, {}, Give::Must},
    {"BWEgressPortForm", "Delete", "1.3.6.1.4.1.32473.11.36.2.1.4.3.1.6", 2, {"2"}, {}, Give::Must},
};

using namespace vsm7422;

constexpr char kModel[] = "vsm7422";

using PropertyTest = modules::testing::FormRecordSuite<TMain_Form, int, kModel, CreateMainForm>;

// With the suite's fixed seeds; scripts/form-property.sh runs it longer with random ones.
TEST_F(PropertyTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    ASSERT_NE(nullptr, main_);
    modules::testing::RunSwitchProperty(main_, *agent_, *data_, kGives, modules::testing::kSuiteSeeds);
}

TEST(ButtonGivesTest, EachListedValueIsGivenByItsButtonOnly)
{
    modules::testing::ExpectEachListedValueGiven(kGives);
}

} // namespace
